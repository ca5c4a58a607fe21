/*
 * Replays scripted runs on TProgressoNaJanela under a clock set by hand, then compares the calls
 * recorded for the taskbar button, and the busy pointer left at the end, with what each case
 * expects. The helper functions Iniciar, Avancar and Encerrar only build script entries; the test
 * body turns each entry into the real call after moving the clock to its time. The recorded texts
 * carry the pointer's state too, so they pin the order of button and pointer changes.
 */
#include "app/window/ProgressoNaJanela.h"

#include "tests/support/TRecordingTaskbar.h"
#include "vcl/window/BusyPointer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

// One call of the batch on the run's progress, at a time of the clock (ms).
struct TChamada {
    enum class TTipo { Iniciar, Avancar, Encerrar };
    TTipo kind;
    std::int64_t count; // the total of Iniciar, the images done of Avancar
    std::uint64_t at;
};

TChamada Iniciar(std::int64_t total, std::uint64_t at) {
    return {TChamada::TTipo::Iniciar, total, at};
}
TChamada Avancar(std::int64_t done, std::uint64_t at) {
    return {TChamada::TTipo::Avancar, done, at};
}
TChamada Encerrar(std::uint64_t at) {
    // The 0 only fills the count, which the test does not read for this kind.
    return {TChamada::TTipo::Encerrar, 0, at};
}

struct TCasoDoProgresso {
    const char* name;
    std::vector<TChamada> run;
    std::vector<std::string> button; // what the taskbar button was given
    bool busyAfter;                  // the pointer at the end
};

// GoogleTest finds this overload by argument-dependent lookup and shows the case's name in a
// failure message.
void PrintTo(const TCasoDoProgresso& c, std::ostream* os) {
    *os << c.name;
}

class TesteDoProgressoNaJanela : public testing::TestWithParam<TCasoDoProgresso> {
protected:
    // The busy pointer outlives the fixture, and some cases end in the middle of a run. Without
    // this reset the next case would stop at its ASSERT_FALSE.
    ~TesteDoProgressoNaJanela() override { vcl::SetBusyPointer(false); }

    // The recorder and the clock value stand before progress, so they are built before it and
    // destroyed after it.
    TRecordingTaskbar taskbar;
    std::uint64_t now = 0;
    TProgressoNaJanela progress{taskbar.Opener(), [this] { return now; }};
};

TEST_P(TesteDoProgressoNaJanela, ShowsOnTheButtonAndWithThePointer) {
    const TCasoDoProgresso& c = GetParam();
    ASSERT_FALSE(vcl::BusyPointer());
    for (const TChamada& call : c.run) {
        now = call.at;
        switch (call.kind) {
        case TChamada::TTipo::Iniciar:
            progress.Iniciar(call.count);
            break;
        case TChamada::TTipo::Avancar:
            progress.Avancar(call.count);
            break;
        case TChamada::TTipo::Encerrar:
            progress.Encerrar();
            break;
        }
    }
    EXPECT_EQ(taskbar.calls, c.button);
    EXPECT_EQ(vcl::BusyPointer(), c.busyAfter);
}

// In the run of five, the start at 1000 counts as an update, so 1050 is dropped and 1100, exactly
// 100 ms later, is shown. From there 1199 is one millisecond short and 1200 is due. A dropped
// value is not shown later.
const TCasoDoProgresso kCasosDoProgresso[] = {
    {"FirstValueIsZeroOfTotalAtStart", {Iniciar(3, 1000)}, {"0 of 3, busy"}, true},
    {"StepsWithinTheIntervalOfTheStartGiveNoValue",
     {Iniciar(3, 1000), Avancar(1, 1001), Avancar(2, 1099)},
     {"0 of 3, busy"},
     true},
    {"StepAfterTheIntervalGivesItsValueAndStartsTheNext",
     {Iniciar(5, 1000), Avancar(1, 1050), Avancar(2, 1100), Avancar(3, 1199), Avancar(4, 1200),
      Avancar(5, 1450)},
     {"0 of 5, busy", "2 of 5, busy", "4 of 5, busy", "5 of 5, busy"},
     true},
    {"FinishRemovesTheProgressAndTurnsThePointerOff",
     {Iniciar(2, 1000), Avancar(1, 1100), Avancar(2, 1150), Encerrar(1150)},
     {"0 of 2, busy", "1 of 2, busy", "no progress, busy"},
     false},
    {"FinishBeforeAnyImage",
     {Iniciar(4, 1000), Encerrar(1000)},
     {"0 of 4, busy", "no progress, busy"},
     false},
    {"NextRunOpensTheButtonAgainAndCountsItsIntervalFromItsStart",
     {Iniciar(3, 1000), Encerrar(1000), Iniciar(4, 1050), Avancar(1, 1100), Avancar(2, 1150)},
     {"0 of 3, busy", "no progress, busy", "0 of 4, busy", "2 of 4, busy"},
     true},
};

INSTANTIATE_TEST_SUITE_P(Cases, TesteDoProgressoNaJanela, testing::ValuesIn(kCasosDoProgresso),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
