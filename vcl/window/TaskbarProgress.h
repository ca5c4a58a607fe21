// The run's progress on the taskbar button of the program's window.
#pragma once

#include "vcl/core/ScopedHandles.h"

#include <cstdint>

#include <windows.h>

struct ITaskbarList3;

namespace vcl {

// The progress shown on a taskbar button while the object lives: each
// SetValue shows done of total; destruction removes the progress from the
// button.
class TButtonProgress {
public:
    virtual ~TButtonProgress() = default;
    virtual void SetValue(std::uint64_t done, std::uint64_t total) noexcept = 0;
};

// The progress value of a window's taskbar button (ITaskbarList3). Where
// the shell has no taskbar the calls fail, and that is ignored: the run
// goes on without it. Destruction removes the progress from the button.
class TTaskbarProgress final : public TButtonProgress {
public:
    explicit TTaskbarProgress(HWND window);
    ~TTaskbarProgress() override;
    TTaskbarProgress(const TTaskbarProgress&) = delete;
    TTaskbarProgress& operator=(const TTaskbarProgress&) = delete;

    void SetValue(std::uint64_t done, std::uint64_t total) noexcept override;

private:
    HWND window_;
    TComPtr<ITaskbarList3> taskbar_;
};

} // namespace vcl
