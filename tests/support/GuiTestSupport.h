// Helpers for tests that drive real windows: the application object for the
// test's lifetime, a message pump, typing and clicking as a user would, and
// finding the box on screen.
#pragma once

#include "vcl/core/SysUtils.h"
#include "vcl/window/Forms.h"

#include <string>

#include <windows.h>
#include <windowsx.h>

// The GUI unit started for one test, with the program's decimal separator.
class TTestApplication {
public:
    TTestApplication() {
        vcl::FormsInitialization();
        vcl::FormatSettings().DecimalSeparator = ',';
    }
    ~TTestApplication() { vcl::FormsFinalization(); }
    TTestApplication(const TTestApplication&) = delete;
    TTestApplication& operator=(const TTestApplication&) = delete;
};

namespace gui_testing_detail {
inline BOOL CALLBACK KeepVisibleDialog(HWND window, LPARAM data) {
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    if (std::string(className) != "#32770" || !IsWindowVisible(window))
        return TRUE;
    *reinterpret_cast<HWND*>(data) = window;
    return FALSE;
}
} // namespace gui_testing_detail

// The dialog box (a message box, ours or the system's) that this thread shows
// on screen, or null.
inline HWND VisibleDialogOfThisThread() {
    HWND dialog = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), gui_testing_detail::KeepVisibleDialog,
                      reinterpret_cast<LPARAM>(&dialog));
    return dialog;
}

// Dispatches messages (through the application's loop step) for a while.
inline void PumpFor(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    do {
        vcl::Application->ProcessMessages();
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}

inline void Pump() {
    vcl::Application->ProcessMessages();
}

// A key pressed and released, posted to the focused window like the keyboard would.
inline void PressKey(UINT key) {
    HWND focus = GetFocus();
    PostMessageA(focus, WM_KEYDOWN, key, 1);
    PostMessageA(focus, WM_KEYUP, key, 0xC0000001);
    Pump();
}

// Characters typed into a window.
inline void TypeText(HWND window, const std::string& text) {
    for (char c : text)
        SendMessageA(window, WM_CHAR, static_cast<unsigned char>(c), 1);
}

inline void SelectAll(HWND edit) {
    SendMessageA(edit, EM_SETSEL, 0, -1);
}

inline std::string WindowText(HWND window) {
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

inline LPARAM Point(int x, int y) {
    return MAKELPARAM(x, y);
}
