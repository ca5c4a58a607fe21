// What the code without windows needs to know of the running application:
// its title (the caption of its own boxes) and its window (the owner of
// boxes and shell calls). The application object keeps both up to date.
#pragma once

#include <string>

#include <windows.h>

namespace vcl {

const std::string& ApplicationTitle();
void SetApplicationTitle(std::string title);

// The window that owns the application's boxes; null before it exists.
HWND ApplicationWindow();
void SetApplicationWindow(HWND window);

} // namespace vcl
