// The sheet window's preview redrawn after an option changes, at the default
// page (A4, 30 mm codes: a full first page of 4 × 5 cards): each iteration sets
// the code's size to another value, as the operator's typing does (the
// field's change runs the options, the layout, the count and the note), and
// paints the preview before returning, at each zoom of the preview (the whole
// page, 100 %, 200 %). Goals: at most 30 ms a redraw of the whole page, at
// most 100 ms at 200 %. The
// options' step alone is measured apart, and so is the drawing of the page
// into the preview's bitmap without the window.
#include "bench/BenchSupport.h"
#include "folha/window/fmFolha.h"
#include "tests/support/Files.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TInMemoryWindow.h"
#include "tests/support/TRecordingMessageBoxes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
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
        while (window_->Lendo())
            PumpFor(10);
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

// The zoom of the window's list: 0 the whole page, 1 100 %, 2 200 %.
void ChooseZoom(T_fmFolha& window, int zoom) {
    window.cbZoom->SetItemIndex(zoom);
    window.cbZoomChange(window.cbZoom);
}

BENCHMARK_DEFINE_F(TWindowOverBatch, RedrawAfterAnOption)(benchmark::State& state) {
    ChooseZoom(*window_, static_cast<int>(state.range(0)));
    int turn = 0;
    for (auto _ : state) {
        ChangeTheSize(++turn);
        window_->pbPrevia->Repaint();
        GdiFlush();
    }
    state.counters["cards"] = static_cast<double>(window_->Cartoes().size());
}
BENCHMARK_REGISTER_F(TWindowOverBatch, RedrawAfterAnOption)
    ->ArgName("zoom")
    ->DenseRange(0, 2)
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
    TVistaDaPrevia view;
    view.zoom = static_cast<TZoomDaPrevia>(state.range(0));
    for (auto _ : state) {
        preview.Desenhar(layout, window_->Cartoes(), window_->pbPrevia->Width(),
                         window_->pbPrevia->Height(), view);
        GdiFlush();
    }
}
BENCHMARK_REGISTER_F(TWindowOverBatch, DrawingOnly)
    ->ArgName("zoom")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The window opened over a folder of that many images, as the program opens
// it: from the start to the window shown (its first paint done), and to the
// first page's preview drawn. The folder is read and every card checked on
// the window's reading thread: the window shows at once, and its first page
// once the reading ends.
class TWindowOverLargeBatch : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State& state) override {
        const auto images = static_cast<std::int32_t>(state.range(0));
        if (programFolder_ == nullptr || images != images_) {
            programFolder_ = std::make_unique<testing_files::TTempFolder>("preview_bench_large");
            TInMemoryWindow(programFolder_->Path()).RunBatch(1, 1, images);
            images_ = images;
        }
    }

protected:
    static inline std::unique_ptr<testing_files::TTempFolder> programFolder_;
    static inline std::int32_t images_ = 0;
    TRecordingMessageBoxes boxes_;
};

BENCHMARK_DEFINE_F(TWindowOverLargeBatch, TimeToTheWindowAndItsFirstPage)(benchmark::State& state) {
    double toWindow = 0;
    double toFirstPage = 0;
    double toWholeReading = 0;
    for (auto _ : state) {
        const TTestApplication application;
        const double start = bench::SecondsNow();
        T_fmFolha& window = vcl::Application->CreateForm<T_fmFolha>();
        window.Iniciar(programFolder_->Path(), std::nullopt);
        window.Show();
        UpdateWindow(window.Handle());
        toWindow += bench::SecondsNow() - start;
        // The first page is drawn as soon as its cards are read and checked.
        while (window.Lendo() && window.Cartoes().empty())
            PumpFor(1);
        window.pbPrevia->Repaint();
        GdiFlush();
        toFirstPage += bench::SecondsNow() - start;
        while (window.Lendo())
            PumpFor(1);
        toWholeReading += bench::SecondsNow() - start;
        vcl::Application->DestroyMainForm();
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["window_s"] = toWindow / iterations;
    state.counters["first_page_s"] = toFirstPage / iterations;
    state.counters["whole_reading_s"] = toWholeReading / iterations;
}
BENCHMARK_REGISTER_F(TWindowOverLargeBatch, TimeToTheWindowAndItsFirstPage)
    ->ArgName("images")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

class TPreviewGoals : public bench::TGoalReporter {
protected:
    void PrintGoals() const override {
        PrintRatio("preview redrawn after an option changes, whole page, ms",
                   Value("TWindowOverBatch/RedrawAfterAnOption/zoom:0/real_time", kTime) * 1000,
                   30);
        PrintRatio("preview redrawn after an option changes, 200 %, ms",
                   Value("TWindowOverBatch/RedrawAfterAnOption/zoom:2/real_time", kTime) * 1000,
                   100);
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
