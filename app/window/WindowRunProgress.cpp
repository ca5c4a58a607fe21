/*
 * Shows one run on the window's taskbar button and through the busy pointer. Start opens the
 * button and gives it 0 of the total, Step adds values at the throttle's pace, and Finish releases
 * the button and restores the pointer. Step does nothing outside a run, because button_ is then
 * null.
 */
#include "app/window/WindowRunProgress.h"

#include "vcl/window/BusyPointer.h"

#include <utility>

namespace {

// Counts below zero are shown as 0 instead of wrapping round to huge unsigned values.
std::uint64_t Unsigned(std::int64_t value) {
    return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

} // namespace

TWindowRunProgress::TWindowRunProgress(HWND window)
    : TWindowRunProgress([window] { return std::make_unique<vcl::TTaskbarProgress>(window); },
                         GetTickCount64) {}

TWindowRunProgress::TWindowRunProgress(TOpenButton openButton, vcl::TThrottle::TClock clock)
    : openButton_(std::move(openButton)), clock_(std::move(clock)) {}

void TWindowRunProgress::Start(std::int64_t total) {
    total_ = total;
    // emplace discards the previous run's throttle, and with it the time of its last value.
    throttle_.emplace(kInterval, clock_);
    // Opened first: a failure to open leaves nothing to finish.
    button_ = openButton_();
    vcl::SetBusyPointer(true);
    // The first value counts as the throttle's first update.
    throttle_->Due();
    button_->SetValue(0, Unsigned(total_));
}

void TWindowRunProgress::Step(std::int64_t done) {
    if (button_ && throttle_->Due())
        button_->SetValue(Unsigned(done), Unsigned(total_));
}

void TWindowRunProgress::Finish() noexcept {
    button_.reset();
    vcl::SetBusyPointer(false);
}
