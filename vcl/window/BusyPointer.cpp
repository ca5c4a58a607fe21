#include "vcl/window/BusyPointer.h"

namespace vcl {

namespace {

bool busy = false;

// Has the window under the pointer ask for its pointer again, when it is ours.
void RefreshPointer() {
    POINT position{};
    if (!GetCursorPos(&position))
        return;
    HWND window = WindowFromPoint(position);
    if (window == nullptr || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return;
    const LRESULT hit = SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(position.x, position.y));
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
}

} // namespace

void SetBusyPointer(bool value) {
    if (value == busy)
        return;
    busy = value;
    RefreshPointer();
}

bool BusyPointer() {
    return busy;
}

bool ShowBusyPointer(LPARAM lParam) {
    // Over a disabled window (a modal box is open) the system's answer stays.
    if (!busy || static_cast<short>(LOWORD(lParam)) == HTERROR)
        return false;
    SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_APPSTARTING)));
    return true;
}

} // namespace vcl
