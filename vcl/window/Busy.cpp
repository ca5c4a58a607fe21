/*
 * Keeps one busy flag for the program's windows, which ask for it through ShowBusyPointer on
 * WM_SETCURSOR, and shows progress on a taskbar button through COM.
 */
#include "vcl/window/Busy.h"

#include <shobjidl.h>

namespace vcl {

namespace {

bool busy = false;

// Has the window under the pointer ask for its pointer again, when it is ours.
void RefreshPointer() {
    POINT position{};
    if (!GetCursorPos(&position))
        return;
    HWND window = WindowFromPoint(position);
    // A window of another thread is left alone, since SendMessageA would wait for that thread to
    // answer.
    if (window == nullptr || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return;
    // WM_SETCURSOR carries the hit-test code in its low word, so the window is asked for that code
    // first.
    const LRESULT hit = SendMessageA(window, WM_NCHITTEST, 0, MAKELPARAM(position.x, position.y));
    SendMessageA(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
                 MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
}

} // namespace

void SetBusyPointer(bool value) {
    // An unchanged value sends no messages.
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

TThrottle::TThrottle(std::uint64_t intervalMs, TClock clock)
    : interval_(intervalMs), clock_(std::move(clock)) {}

bool TThrottle::Due() {
    const std::uint64_t now = clock_();
    if (started_ && now - last_ < interval_)
        return false;
    started_ = true;
    last_ = now;
    return true;
}

TTaskbarProgress::TTaskbarProgress(HWND window) : window_(window) {
    void* taskbar = nullptr;
    // COM must already be running on this thread. If this fails, taskbar_ stays null and the later
    // calls do nothing.
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                &taskbar)))
        return;
    taskbar_ = static_cast<ITaskbarList3*>(taskbar);
    // HrInit has to succeed before the interface's other methods may be used.
    if (FAILED(taskbar_->HrInit())) {
        taskbar_->Release();
        taskbar_ = nullptr;
    }
}

TTaskbarProgress::~TTaskbarProgress() {
    if (taskbar_ == nullptr)
        return;
    // The progress is cleared while the interface is still held.
    taskbar_->SetProgressState(window_, TBPF_NOPROGRESS);
    taskbar_->Release();
}

void TTaskbarProgress::SetValue(std::uint64_t done, std::uint64_t total) noexcept {
    if (taskbar_ != nullptr)
        taskbar_->SetProgressValue(window_, done, total);
}

} // namespace vcl
