// The sheet window's preview redrawn after an option changes, at the default
// page (A4, 30 mm codes: a full first page of 4 × 5 cards): each iteration sets
// the code's size to another value, as the operator's typing does (the
// field's change runs the options, the layout, the count and the note), and
// paints the preview before returning. Goal: at most 30 ms a redraw. The
// options' step alone is measured apart, and so is the drawing of the page
// into the preview's bitmap without the window.
#include "bench/BenchSupport.h"
#include "folha/window/fmFolha.h"
#include "tests/support/Files.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TInMemoryWindow.h"
#include "tests/support/TRecordingMessageBoxes.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCards = 20;

// The window shown over a program folder whose QRCodes holds one page of cards.
class TWindowOverBatch : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        programFolder_ = std::make_unique<testing_files::TTempFolder>("preview_bench");
        TInMemoryWindow(programFolder_->Path()).RunBatch(1, 1, kCards);
        application_ = std::make_unique<TTestApplication>();
        window_ = &vcl::Application->CreateForm<T_fmFolha>();
        window_->Iniciar(programFolder_->Path(), std::nullopt);
        window_->Show();
        PumpFor(200);
    }
    void TearDown(const benchmark::State&) override {
        application_.reset();
        programFolder_.reset();
    }

protected:
    // Another size each time, so that every change is one.
    void ChangeTheSize(int turn) { window_->edSimbolo->SetText(turn % 2 == 0 ? "30" : "30,5"); }

    std::unique_ptr<testing_files::TTempFolder> programFolder_;
    std::unique_ptr<TTestApplication> application_;
    TRecordingMessageBoxes boxes_;
    T_fmFolha* window_ = nullptr;
};

BENCHMARK_DEFINE_F(TWindowOverBatch, RedrawAfterAnOption)(benchmark::State& state) {
    int turn = 0;
    for (auto _ : state) {
        ChangeTheSize(++turn);
        window_->pbPrevia->Repaint();
        GdiFlush();
    }
    state.counters["cards"] = static_cast<double>(window_->Cartoes().size());
}
BENCHMARK_REGISTER_F(TWindowOverBatch, RedrawAfterAnOption)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_DEFINE_F(TWindowOverBatch, OptionsOnly)(benchmark::State& state) {
    int turn = 0;
    for (auto _ : state)
        ChangeTheSize(++turn);
    Pump();
}
BENCHMARK_REGISTER_F(TWindowOverBatch, OptionsOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_DEFINE_F(TWindowOverBatch, DrawingOnly)(benchmark::State& state) {
    TPreviaDaFolha preview;
    const TLayoutDaFolha& layout = *window_->Layout();
    for (auto _ : state) {
        preview.Desenhar(layout, window_->Cartoes(), window_->pbPrevia->Width(),
                         window_->pbPrevia->Height());
        GdiFlush();
    }
}
BENCHMARK_REGISTER_F(TWindowOverBatch, DrawingOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

class TPreviewGoals : public bench::TGoalReporter {
protected:
    void PrintGoals() const override {
        PrintRatio("preview redrawn after an option changes, ms",
                   Value("TWindowOverBatch/RedrawAfterAnOption/real_time", kTime) * 1000, 30);
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TPreviewGoals reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
