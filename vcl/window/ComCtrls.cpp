/*
 * Drives the system's progress bar by messages while keeping the maximum and position in the
 * object. The setters store the value first and message the window only if it exists;
 * HandleCreated sends the stored values to a new window. Position reads from the window once there
 * is one.
 */
#include "vcl/window/ComCtrls.h"

#include <commctrl.h>

namespace vcl {

TWinControl::TCreateParams TProgressBar::CreateParams() const {
    // The class exists in a process once the common controls are loaded for it.
    static const bool registered = [] {
        const INITCOMMONCONTROLSEX classes{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
        return InitCommonControlsEx(&classes) != FALSE;
    }();
    static_cast<void>(registered);
    return {PROGRESS_CLASSA, PBS_SMOOTH, 0};
}

void TProgressBar::HandleCreated() {
    // The range must go first, as the bar clamps a position to its current range: under the
    // default 0 to 100, a position of 500 would end as 100.
    SendMessageA(Handle(), PBM_SETRANGE32, 0, max_);
    SendMessageA(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::SetMax(int max) {
    max_ = max;
    if (HandleAllocated())
        SendMessageA(Handle(), PBM_SETRANGE32, 0, max_);
}

int TProgressBar::Position() const {
    if (!HandleAllocated())
        return position_;
    // This can differ from position_, which keeps the value as asked: after SetPosition(1500) and
    // SetMax(1000) the bar answers 1000.
    return static_cast<int>(SendMessageA(Handle(), PBM_GETPOS, 0, 0));
}

void TProgressBar::SetPosition(int position) {
    position_ = position;
    if (HandleAllocated())
        SendMessageA(Handle(), PBM_SETPOS, static_cast<WPARAM>(position_), 0);
}

void TProgressBar::SetPublishedProperty(std::string_view name, const TFormValue& value) {
    static const TPublishedProperty<TProgressBar> properties[] = {
        {"Max", [](auto& b, auto& v, auto n) { b.SetMax(v.AsInteger(n)); }},
        {"Position", [](auto& b, auto& v, auto n) { b.SetPosition(v.AsInteger(n)); }},
    };
    if (!SetPropertyFromTable(properties, *this, name, value))
        TWinControl::SetPublishedProperty(name, value);
}

} // namespace vcl
