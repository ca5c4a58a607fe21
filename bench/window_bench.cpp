// A batch of 1000 images through the real main window, with everything the
// window does per image (memTexto's change event, the preview's renderings,
// the repaint and refresh, the message processing), against 1000 bare
// encodings and 1000 bare writes of files of the same size.
//
// Both start from an empty folder in every iteration, as a first run does:
// under Wine a new file costs more than a replaced one.

#include "bench/BenchSupport.h"

#include "app/Lote.h"
#include "app/fmMain.h"
#include "funcoes2/funcoes2.h"
#include "vcl/Forms.h"
#include "vcl/SysUtils.h"

#include <benchmark/benchmark.h>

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
        form_->SetProgramFolder(programFolder);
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

// "Gerar Lote" pressed on the window at its stored settings, with 1000 as the
// last attendance number and the question answered No, in turn with a run of
// 1000 bare images; each timed on its own, so that a busy machine slows both
// alike. The time shown is that of the pair; the counters give each and
// their ratio.
void BM_WindowVsBare1000(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder bareFolder("batch_bench_bare_run");
        TTempFolder programFolder("batch_bench_window");
        auto bare = CreateQrSymbol(kOption3);
        const std::vector<std::uint8_t> bytes(BatchImageFileSize(), 0xFF);
        TNoPresenter presenter;
        const vcl::TScopedMessageBoxPresenter boxes(presenter);
        const TScopedShellOpener noFileBrowser(OpenNothing);
        TShownMainWindow window(programFolder.Path());
        T_fmMain& form = window.Form();
        form.speAtFim->SetText(std::to_string(kAtendimentos));
        double bareSeconds = 0;
        double windowSeconds = 0;
        const PROCESS_MEMORY_COUNTERS before = MemoryNow();
        for (auto _ : state) {
            state.PauseTiming();
            bareFolder.Clear();
            programFolder.Clear();
            state.ResumeTiming();
            const double start = SecondsNow();
            for (int n = 1; n <= kAtendimentos; ++n)
                BareImage(*bare, bytes, bareFolder.Path(), n);
            const double middle = SecondsNow();
            form.btnGerarLoteClick(form.btnGerarLote);
            bareSeconds += middle - start;
            windowSeconds += SecondsNow() - middle;
            if (!presenter.Shown().empty()) {
                state.SkipWithError(presenter.Shown().front().c_str());
                break;
            }
        }
        const PROCESS_MEMORY_COUNTERS after = MemoryNow();
        SetMemoryCounters(state, before, after, 0);
        using benchmark::Counter;
        state.counters["bare_s"] = Counter(bareSeconds, Counter::kAvgIterations);
        state.counters["window_s"] = Counter(windowSeconds, Counter::kAvgIterations);
        state.counters["ratio"] = windowSeconds / bareSeconds;
    });
}

// The window's own steps of one image apart: the URL into memTexto and
// AtualizarCodigo (change events, four preview renderings), then the repaint,
// the refresh and the message processing.
void BM_WindowAtualizar(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder programFolder("batch_bench_window_steps");
        TShownMainWindow window(programFolder.Path());
        T_fmMain& form = window.Form();
        std::int64_t volta = 0;
        for (auto _ : state) {
            const int n = AtendimentoDaVolta(volta++);
            form.SetMemTexto(UrlDoAtendimento(kDominio, kPorta, kUnidade, n));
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
    benchmark::RegisterBenchmark("BM_WindowAtualizar", BM_WindowAtualizar)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_WindowRepaint", BM_WindowRepaint)
        ->Unit(benchmark::kMicrosecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_WindowVsBare1000", BM_WindowVsBare1000)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace bench
