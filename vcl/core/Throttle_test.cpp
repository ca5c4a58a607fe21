/*
 * Runs a throttle of 100 milliseconds on a clock set by hand, so no real time passes.
 */
#include "vcl/core/Throttle.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Throttle, IsDueFirstThenOncePerIntervalOfItsClock) {
    std::uint64_t now = 1000;
    vcl::TThrottle throttle(100, [&] { return now; });
    struct TTick {
        std::uint64_t at;
        bool due;
    };
    // The late call at 1350 starts a new interval: the next is due at 1450, not at 1400.
    const std::vector<TTick> ticks = {{1000, true},  {1050, false}, {1099, false},
                                      {1100, true},  {1150, false}, {1350, true},
                                      {1350, false}, {1449, false}, {1450, true}};
    for (const TTick& tick : ticks) {
        now = tick.at;
        EXPECT_EQ(throttle.Due(), tick.due) << "at " << tick.at;
    }
}

} // namespace
