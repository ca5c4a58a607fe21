// A throttle for work that need not run on every step of a long run (a
// progress display): no window, only a clock.
#pragma once

#include <cstdint>
#include <functional>

#include <windows.h>

namespace vcl {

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

} // namespace vcl
