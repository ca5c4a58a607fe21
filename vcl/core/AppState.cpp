/*
 * Holds the title and window in two variables private to this source, reached only through the
 * getters and setters.
 */
#include "vcl/core/AppState.h"

namespace vcl {

namespace {
std::string title;
HWND window = nullptr;
} // namespace

const std::string& ApplicationTitle() {
    return title;
}
void SetApplicationTitle(std::string newTitle) {
    title = std::move(newTitle);
}

HWND ApplicationWindow() {
    return window;
}
void SetApplicationWindow(HWND newWindow) {
    window = newWindow;
}

} // namespace vcl
