// Batches through the real main window, with everything the window does per
// image (memTexto's change event, the preview, the repaint and refresh, the
// message processing), against as many bare encodings and plain saves of
// the same bytes; and the run's fixed cost around its loop, with the real
// question box.
//
// Both sides start from an empty folder in every iteration, as a first run
// does: under Wine a new file costs more than a replaced one, and more the
// fuller its folder.

#include "bench/BenchSupport.h"

#include "app/Lote.h"
#include "app/window/fmMain.h"
#include "funcoes2/funcoes2.h"
#include "tests/support/GuiTestSupport.h"
#include "vcl/core/SysUtils.h"
#include "vcl/window/Forms.h"
#include "vcl/window/MessageDialogs.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace bench {
namespace {

// The GUI unit started, the main window made from its description and shown,
// its program folder a temporary one; all undone in reverse.
class TShownMainWindow {
public:
    explicit TShownMainWindow(const std::string& programFolder) {
        vcl::FormsInitialization();
        vcl::Application->Initialize();
        form_ = &vcl::Application->CreateForm<T_fmMain>();
        form_->DefinirPastaDoPrograma(programFolder);
        form_->Show();
        vcl::Application->ProcessMessages();
    }
    ~TShownMainWindow() {
        vcl::Application->DestroyMainForm();
        vcl::FormsFinalization();
    }
    TShownMainWindow(const TShownMainWindow&) = delete;
    TShownMainWindow& operator=(const TShownMainWindow&) = delete;

    T_fmMain& Form() { return *form_; }

private:
    T_fmMain* form_ = nullptr;
};

// One request to the Wine server that a trace shows with its text
// (add_atom ... name=L"text"), so that scripts/server_trace.sh finds where
// the loop starts and ends; about 20 us, once per run.
void MarkServerTrace(const char* text) {
    GlobalDeleteAtom(GlobalAddAtomA(text));
}

// The window's own progress display, timed: the loop of a run goes from
// Iniciar (before the first image) to Encerrar (after the last file); the last
// images are those after the step of `total - lastImages` done.
class TTimedProgress final : public TProgressoDoLote {
public:
    TTimedProgress(std::unique_ptr<TProgressoDoLote> window, std::int64_t lastImages)
        : window_(std::move(window)), lastImages_(lastImages) {}

    void Iniciar(std::int64_t total) override {
        MarkServerTrace("mesavia-loop-start");
        start_ = SecondsNow();
        lastStart_ = total <= lastImages_ ? start_ : 0;
        total_ = total;
        window_->Iniciar(total);
    }
    void Avancar(std::int64_t done) override {
        window_->Avancar(done);
        if (done == total_ - lastImages_)
            lastStart_ = SecondsNow();
    }
    void Encerrar() noexcept override {
        window_->Encerrar();
        finish_ = SecondsNow();
        MarkServerTrace("mesavia-loop-finish");
    }
    double LoopSeconds() const { return finish_ - start_; }
    double LastSeconds() const { return finish_ - lastStart_; }
    std::unique_ptr<TProgressoDoLote> TakeWindow() { return std::move(window_); }

private:
    std::unique_ptr<TProgressoDoLote> window_;
    std::int64_t lastImages_;
    std::int64_t total_ = 0;
    double start_ = 0;
    double lastStart_ = 0;
    double finish_ = 0;
};

// The window's progress display replaced by a timed one for the scope.
class TScopedTimedProgress {
public:
    explicit TScopedTimedProgress(T_fmMain& form, std::int64_t lastImages = 0) : form_(form) {
        auto timed =
            std::make_unique<TTimedProgress>(form_.TrocarProgressoDoLote(nullptr), lastImages);
        timed_ = timed.get();
        form_.TrocarProgressoDoLote(std::move(timed));
    }
    ~TScopedTimedProgress() { form_.TrocarProgressoDoLote(timed_->TakeWindow()); }
    TScopedTimedProgress(const TScopedTimedProgress&) = delete;
    TScopedTimedProgress& operator=(const TScopedTimedProgress&) = delete;

    const TTimedProgress& Timed() const { return *timed_; }

private:
    T_fmMain& form_;
    TTimedProgress* timed_ = nullptr;
};

void SetRange(T_fmMain& form, int images) {
    form.speQtdMax->SetText(std::to_string(images));
    form.speAtFim->SetText(std::to_string(images));
}

// The images at the end of a run whose cost is reported apart: at 10,000
// images the folder holds 9,000 to 10,000 files while they are made.
constexpr int kLastImages = 1000;

// "Gerar Lote" pressed on the window at its stored settings, with range
// attendance numbers and the question answered No, in turn with range bare
// images (encoding and plain save); each timed on its own, so that a busy
// machine slows both alike. The window's side is its loop, first image to
// last file. The time shown is that of the pair; the counters give each per
// image and their ratio, for the whole run and for its last 1,000 images.
void BM_WindowVsBare(benchmark::State& state) {
    RunGuarded(state, [&] {
        const int images = static_cast<int>(state.range(0));
        const int lastImages = std::min(images, kLastImages);
        TTempFolder bareFolder("batch_bench_bare_run");
        TTempFolder programFolder("batch_bench_window");
        auto bare = CreateQrSymbol();
        const std::vector<std::uint8_t>& bytes = BatchImageBytes();
        TRecordingMessageBoxes boxes;
        const TRecordingShellOpener noFileBrowser;
        TShownMainWindow window(programFolder.Path());
        T_fmMain& form = window.Form();
        SetRange(form, images);
        TScopedTimedProgress progress(form, lastImages);
        double bareSeconds = 0;
        double bareLastSeconds = 0;
        double loopSeconds = 0;
        double loopLastSeconds = 0;
        const PROCESS_MEMORY_COUNTERS before = MemoryNow();
        for (auto _ : state) {
            state.PauseTiming();
            bareFolder.Clear();
            programFolder.Clear();
            state.ResumeTiming();
            const double start = SecondsNow();
            double lastStart = start;
            for (int n = 1; n <= images; ++n) {
                if (n == images - lastImages + 1)
                    lastStart = SecondsNow();
                BareImage(*bare, bytes, bareFolder.Path(), n);
            }
            const double bareEnd = SecondsNow();
            bareSeconds += bareEnd - start;
            bareLastSeconds += bareEnd - lastStart;
            form.btnGerarLoteClick(form.btnGerarLote);
            loopSeconds += progress.Timed().LoopSeconds();
            loopLastSeconds += progress.Timed().LastSeconds();
            if (const auto failures = boxes.Failures(); !failures.empty()) {
                state.SkipWithError(failures.front().c_str());
                break;
            }
        }
        const PROCESS_MEMORY_COUNTERS after = MemoryNow();
        SetMemoryCounters(state, before, after, 0);
        using benchmark::Counter;
        const double perImage = 1e6 / images;
        const double perLastImage = 1e6 / lastImages;
        state.counters["bare_us"] = Counter(bareSeconds * perImage, Counter::kAvgIterations);
        state.counters["loop_us"] = Counter(loopSeconds * perImage, Counter::kAvgIterations);
        state.counters["ratio"] = loopSeconds / bareSeconds;
        state.counters["last_bare_us"] =
            Counter(bareLastSeconds * perLastImage, Counter::kAvgIterations);
        state.counters["last_loop_us"] =
            Counter(loopLastSeconds * perLastImage, Counter::kAvgIterations);
        state.counters["last_ratio"] = loopLastSeconds / bareLastSeconds;
    });
}

// The times of one run with the real question box, answered "&No" by a
// timer as a user would click it: from the answer until the folder opens.
struct TRunTimes {
    double answered = 0;
    double opened = 0;
};
TRunTimes runTimes;

// Stops at the thread's visible dialog box and leaves it in *data.
VOID CALLBACK AnswerNo(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND box = VisibleDialogOfThisThread();
    if (box == nullptr)
        return;
    KillTimer(nullptr, timer);
    runTimes.answered = SecondsNow();
    SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(box, IDNO)));
}

// The real boxes of the window; the question is answered by the timer.
class TAnsweredBoxes final : public vcl::TMessageBoxPresenter {
public:
    vcl::TModalResult Show(const vcl::TMessageBox& box) override {
        if (box.kind == vcl::TMessageBoxKind::ConfirmationBox)
            SetTimer(nullptr, 0, 20, AnswerNo);
        else
            shown_.push_back(box.text);
        return vcl::WindowMessageBoxes().Show(box);
    }
    std::vector<std::string> shown_;
};

HINSTANCE TimeTheOpening(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT) {
    runTimes.opened = SecondsNow();
    return reinterpret_cast<HINSTANCE>(42);
}

// A run of ten images with the real question box: what it costs besides its
// loop, from the answer to the opening of the folder. Without a window
// manager Wine waits for one after the box is destroyed.
void BM_WindowFixedCost(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder programFolder("batch_bench_fixed");
        TAnsweredBoxes boxes;
        const vcl::TScopedMessageBoxPresenter presenter(boxes);
        const TTrocaDoExecutorNoShell timedOpening(TimeTheOpening);
        TShownMainWindow window(programFolder.Path());
        T_fmMain& form = window.Form();
        SetRange(form, 10);
        TScopedTimedProgress progress(form);
        double fixedSeconds = 0;
        for (auto _ : state) {
            form.btnGerarLoteClick(form.btnGerarLote);
            if (!boxes.shown_.empty()) {
                state.SkipWithError(boxes.shown_.front().c_str());
                break;
            }
            fixedSeconds += runTimes.opened - runTimes.answered - progress.Timed().LoopSeconds();
        }
        using benchmark::Counter;
        state.counters["fixed_ms"] = Counter(fixedSeconds * 1e3, Counter::kAvgIterations);
    });
}

// The window's own steps of one image apart: the URL into memTexto and
// AtualizarCodigo (change events and the hidden preview), then the repaint,
// the refresh and the message processing.
void BM_AtualizarCodigo(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder programFolder("batch_bench_window_steps");
        TShownMainWindow window(programFolder.Path());
        T_fmMain& form = window.Form();
        std::int64_t iteration = 0;
        for (auto _ : state) {
            const int n = AttendanceNumberAt(iteration++);
            form.DefinirMemTexto(UrlDoAtendimento(kDomain, kPort, kUnit, n));
            form.AtualizarCodigo();
        }
    });
}

void BM_WindowRepaint(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder programFolder("batch_bench_window_steps");
        TShownMainWindow window(programFolder.Path());
        T_fmMain& form = window.Form();
        for (auto _ : state) {
            form.Repaint();
            form.Refresh();
            form.ProcessMessages();
        }
    });
}

} // namespace

void RegisterWindowBenchmarks() {
    benchmark::RegisterBenchmark("BM_AtualizarCodigo", BM_AtualizarCodigo)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_WindowRepaint", BM_WindowRepaint)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_WindowVsBare", BM_WindowVsBare)
        ->ArgName("images")
        ->Arg(100)
        ->Arg(1000)
        ->Arg(10000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_WindowFixedCost", BM_WindowFixedCost)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace bench
