/*
 * Runs TWindowRunProgress through scripts of timed calls and checks two results: the list of texts
 * the recording taskbar collected and whether the busy pointer is still on. Time moves only when
 * the test sets now, so the throttle's limits can be tested to the millisecond without waiting.
 * The table at the end holds the scripts, built with the Start, Step and Finish helpers.
 */
#include "app/window/WindowRunProgress.h"

#include "tests/support/TRecordingTaskbar.h"
#include "vcl/window/BusyPointer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One call of the batch on the run's progress, at a time of the clock (ms).
struct TRunCall {
    enum class TKind { Start, Step, Finish };
    TKind kind;
    std::int64_t count; // the total of Start, the images done of Step
    std::uint64_t at;
};

TRunCall Start(std::int64_t total, std::uint64_t at) {
    return {TRunCall::TKind::Start, total, at};
}
TRunCall Step(std::int64_t done, std::uint64_t at) {
    return {TRunCall::TKind::Step, done, at};
}
TRunCall Finish(std::uint64_t at) {
    // Finish has no count of its own; the 0 is a filler.
    return {TRunCall::TKind::Finish, 0, at};
}

struct TRunProgressCase {
    const char* name;
    std::vector<TRunCall> run;
    std::vector<std::string> button; // what the taskbar button was given
    bool busyAfter;                  // the pointer at the end
};

// Lets GoogleTest name the case in its output instead of dumping the struct's bytes.
void PrintTo(const TRunProgressCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowRunProgressTest : public testing::TestWithParam<TRunProgressCase> {
protected:
    // Cases without a Finish leave the pointer busy, and that state is shared by the whole
    // process, so it is cleared here for the next test.
    ~WindowRunProgressTest() override { vcl::SetBusyPointer(false); }

    TRecordingTaskbar taskbar;
    std::uint64_t now = 0;
    // Declared last because its clock reads now and its opener comes from taskbar; both must exist
    // first and last longer.
    TWindowRunProgress progress{taskbar.Opener(), [this] { return now; }};
};

TEST_P(WindowRunProgressTest, ShowsOnTheButtonAndWithThePointer) {
    const TRunProgressCase& c = GetParam();
    ASSERT_FALSE(vcl::BusyPointer());
    for (const TRunCall& call : c.run) {
        // The clock moves before the call, since the throttle reads it during Start and Step.
        now = call.at;
        switch (call.kind) {
        case TRunCall::TKind::Start:
            progress.Start(call.count);
            break;
        case TRunCall::TKind::Step:
            progress.Step(call.count);
            break;
        case TRunCall::TKind::Finish:
            progress.Finish();
            break;
        }
    }
    EXPECT_EQ(taskbar.calls, c.button);
    EXPECT_EQ(vcl::BusyPointer(), c.busyAfter);
}

// The last case shows that each run has its own interval: the second Start at 1050 makes the step
// at 1100 only 50 ms old, so it is dropped, and the step at 1150 is the first one due. "no
// progress, busy" shows that Finish clears the button before it turns the pointer off.
const TRunProgressCase kRunProgressCases[] = {
    {"FirstValueIsZeroOfTotalAtStart", {Start(3, 1000)}, {"0 of 3, busy"}, true},
    {"StepsWithinTheIntervalOfTheStartGiveNoValue",
     {Start(3, 1000), Step(1, 1001), Step(2, 1099)},
     {"0 of 3, busy"},
     true},
    {"StepAfterTheIntervalGivesItsValueAndStartsTheNext",
     {Start(5, 1000), Step(1, 1050), Step(2, 1100), Step(3, 1199), Step(4, 1200), Step(5, 1450)},
     {"0 of 5, busy", "2 of 5, busy", "4 of 5, busy", "5 of 5, busy"},
     true},
    {"FinishRemovesTheProgressAndTurnsThePointerOff",
     {Start(2, 1000), Step(1, 1100), Step(2, 1150), Finish(1150)},
     {"0 of 2, busy", "1 of 2, busy", "no progress, busy"},
     false},
    {"FinishBeforeAnyImage",
     {Start(4, 1000), Finish(1000)},
     {"0 of 4, busy", "no progress, busy"},
     false},
    {"NextRunOpensTheButtonAgainAndCountsItsIntervalFromItsStart",
     {Start(3, 1000), Finish(1000), Start(4, 1050), Step(1, 1100), Step(2, 1150)},
     {"0 of 3, busy", "no progress, busy", "0 of 4, busy", "2 of 4, busy"},
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, WindowRunProgressTest, testing::ValuesIn(kRunProgressCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
