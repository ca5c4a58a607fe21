/*
 * Counts each interval from the last due call, so calls that come too early do not postpone the
 * next one.
 */
#include "vcl/core/Throttle.h"

#include <utility>

namespace vcl {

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

} // namespace vcl
