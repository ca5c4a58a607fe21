// The busy-but-responsive pointer (IDC_APPSTARTING) over the program's
// windows while a long run goes on.
#pragma once

#include <windows.h>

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

} // namespace vcl
