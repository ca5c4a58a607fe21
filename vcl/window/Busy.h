// What the program's windows show while a long run goes on: the
// busy-but-responsive pointer (IDC_APPSTARTING) over them, and the run's
// progress on the taskbar button.
#pragma once

#include <cstdint>
#include <functional>

#include <windows.h>

struct ITaskbarList3;

namespace vcl {

// While busy, every window of ours answers WM_SETCURSOR with the busy
// pointer; otherwise each shows its own. A change applies at once when the
// pointer stands over one of our windows.
void SetBusyPointer(bool busy);
bool BusyPointer();
// Sets the busy pointer for a WM_SETCURSOR; false when not busy.
bool ShowBusyPointer(LPARAM lParam);

// The busy pointer for as long as the object lives.
class TBusyPointerScope {
public:
    TBusyPointerScope() { SetBusyPointer(true); }
    ~TBusyPointerScope() { SetBusyPointer(false); }
    TBusyPointerScope(const TBusyPointerScope&) = delete;
    TBusyPointerScope& operator=(const TBusyPointerScope&) = delete;
};

// True at most once per interval of the clock (milliseconds); the first
// call is always due.
class TThrottle {
public:
    using TClock = std::function<std::uint64_t()>;
    explicit TThrottle(std::uint64_t intervalMs, TClock clock = GetTickCount64);

    bool Due();

private:
    std::uint64_t interval_;
    TClock clock_;
    bool started_ = false;
    std::uint64_t last_ = 0;
};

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
    ITaskbarList3* taskbar_ = nullptr;
};

} // namespace vcl
