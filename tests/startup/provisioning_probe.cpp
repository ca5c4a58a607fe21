// A program that starts as the real one does as far as the library
// provisioning goes: the runtime runs uZintInterface's start step, then a
// body that prints a marker. With "--window" the body also opens a window
// titled "provisioning probe" and runs until it is closed.
#include "vcl/core/Runtime.h"
#include "zint/uZintInterface.h"

#include <cstdio>
#include <cstring>

#include <windows.h>

namespace {

LRESULT CALLBACK ProbeWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void RunWindow() {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = ProbeWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "ProvisioningProbe";
    RegisterClassA(&windowClass);
    CreateWindowA("ProvisioningProbe", "provisioning probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                  CW_USEDEFAULT, CW_USEDEFAULT, 200, 100, nullptr, nullptr, windowClass.hInstance,
                  nullptr);
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

} // namespace

int main(int argc, char** argv) {
    const bool withWindow = argc > 1 && std::strcmp(argv[1], "--window") == 0;
    return vcl::RunProgram(
        {{"uZintInterface", uZintInterfaceInitialization, uZintInterfaceFinalization}},
        [withWindow] {
            std::puts("provisioning-probe: body ran");
            std::fflush(stdout);
            if (withWindow)
                RunWindow();
        });
}
