/*
 * Keeps the taskbar interface only once it is both created and initialised, so an empty pointer is
 * all that later calls need to test.
 */
#include "vcl/window/TaskbarProgress.h"

#include <shobjidl.h>

namespace vcl {

TTaskbarProgress::TTaskbarProgress(HWND window) : window_(window) {
    void* taskbar = nullptr;
    // Needs COM initialised on this thread; otherwise creation fails and the object stays idle.
    if (FAILED(CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER, IID_ITaskbarList3,
                                &taskbar)))
        return;
    taskbar_.Reset(static_cast<ITaskbarList3*>(taskbar));
    if (FAILED(taskbar_.Get()->HrInit()))
        taskbar_.Reset();
}

TTaskbarProgress::~TTaskbarProgress() {
    if (taskbar_)
        taskbar_.Get()->SetProgressState(window_, TBPF_NOPROGRESS);
}

void TTaskbarProgress::SetValue(std::uint64_t done, std::uint64_t total) noexcept {
    if (taskbar_)
        taskbar_.Get()->SetProgressValue(window_, done, total);
}

} // namespace vcl
