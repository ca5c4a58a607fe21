// What one batch image costs, set beside what it cannot do without: one bare
// library encoding of its URL and one plain save of its file's bytes (a
// temporary file beside it, one write, the move over its name). Then
// whole batches through GerarLote, with the process's memory before and after.
//
// Every benchmark takes attendance numbers 1 to 1000 in turn, as a batch of
// 1000 does, so the URLs and file names have the same lengths everywhere.
// Times are wall-clock times: under Wine much of a file write happens outside
// the process's own CPU time.

#include "bench/BenchSupport.h"

#include "app/Lote.h"
#include "funcoes2/funcoes2.h"
#include "vcl/core/Dialogs.h"
#include "vcl/core/SysUtils.h"
#include "vcl/core/WholeFile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace bench {
namespace {

// ---------------------------------------------------------------- one image

void BM_BareEncode(benchmark::State& state) {
    RunGuarded(state, [&] {
        auto symbol = CreateQrSymbol();
        std::int64_t iteration = 0;
        for (auto _ : state) {
            const int n = AttendanceNumberAt(iteration++);
            EncodeBare(*symbol, UrlDoAtendimento(kDomain, kPort, kUnit, n));
            benchmark::DoNotOptimize(symbol->bitmap);
        }
    });
}
BENCHMARK(BM_BareEncode)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_PlainSave(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder folder("batch_bench_write");
        const std::vector<std::uint8_t>& bytes = BatchImageBytes();
        std::int64_t iteration = 0;
        for (auto _ : state)
            PlainSave(BareFileName(folder.Path(), AttendanceNumberAt(iteration++)), bytes);
        state.counters["bytes"] = static_cast<double>(bytes.size());
    });
}
BENCHMARK(BM_PlainSave)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the platform adds per new file as a folder fills: files 1 to range
// saved plainly in an empty folder. Under Wine every lookup of a new name
// re-reads the whole folder, so the cost per file grows with the range.
void BM_PlainSaveFiles(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder folder("batch_bench_create");
        const std::vector<std::uint8_t>& bytes = BatchImageBytes();
        const int files = static_cast<int>(state.range(0));
        double seconds = 0;
        for (auto _ : state) {
            state.PauseTiming();
            folder.Clear();
            state.ResumeTiming();
            const double start = SecondsNow();
            for (int n = 1; n <= files; ++n)
                PlainSave(BareFileName(folder.Path(), n), bytes);
            seconds += SecondsNow() - start;
        }
        using benchmark::Counter;
        state.counters["us_per_file"] = Counter(seconds * 1e6 / files, Counter::kAvgIterations);
    });
}
BENCHMARK(BM_PlainSaveFiles)
    ->ArgName("files")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The batch image's own two steps apart, to show where its time goes beyond
// the bare parts: the rendering into a reused bitmap (encoding, raster copy
// into a temporary bitmap, stretch copy) and the saving of that bitmap.
void BM_RenderToBitmap(benchmark::State& state) {
    RunGuarded(state, [&] {
        TPreviewedBarcode symbol(false);
        TBitmap image;
        std::int64_t iteration = 0;
        for (auto _ : state) {
            const int n = AttendanceNumberAt(iteration++);
            symbol.Barcode().SetData(vcl::AnsiToWide(UrlDoAtendimento(kDomain, kPort, kUnit, n)));
            symbol.Barcode().RenderToBitmap(image);
        }
    });
}
BENCHMARK(BM_RenderToBitmap)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SaveToFile(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder folder("batch_bench_save");
        TPreviewedBarcode symbol(false);
        symbol.Barcode().SetData(
            vcl::AnsiToWide(UrlDoAtendimento(kDomain, kPort, kUnit, kAttendanceNumbers)));
        TBitmap image;
        symbol.Barcode().RenderToBitmap(image);
        std::int64_t iteration = 0;
        for (auto _ : state) {
            const int n = AttendanceNumberAt(iteration++);
            image.SaveToFile(ArquivoDoAtendimento(folder.Path(), kDomain, kUnit, n));
        }
    });
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One image as the batch makes it, without the window's repaint; with
// preview:1 every change of the symbol object also renders the preview.
void BM_BatchImage(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder folder("batch_bench_image");
        TPreviewedBarcode symbol(state.range(0) != 0);
        TBenchHost host(symbol.Barcode(), folder.Path(), kAttendanceNumbers);
        TBitmap image;
        vcl::TWholeFileFolder output(folder.Path());
        std::int64_t iteration = 0;
        for (auto _ : state)
            BatchImage(host, image, output, AttendanceNumberAt(iteration++));
    });
}
BENCHMARK(BM_BatchImage)
    ->ArgName("preview")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The goal's own measurement: a bare image and a batch image in turn, each
// timed on its own, so that a busy machine slows both alike. The time shown
// is that of the pair; the counters give each and their ratio.
void BM_ImageVsBare(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder bareFolder("batch_bench_pair_bare");
        TTempFolder imageFolder("batch_bench_pair_image");
        auto bare = CreateQrSymbol();
        const std::vector<std::uint8_t>& bytes = BatchImageBytes();
        TPreviewedBarcode symbol(state.range(0) != 0);
        TBenchHost host(symbol.Barcode(), imageFolder.Path(), kAttendanceNumbers);
        TBitmap image;
        vcl::TWholeFileFolder output(imageFolder.Path());
        double bareSeconds = 0;
        double imageSeconds = 0;
        std::int64_t iteration = 0;
        for (auto _ : state) {
            const int n = AttendanceNumberAt(iteration++);
            const double start = SecondsNow();
            BareImage(*bare, bytes, bareFolder.Path(), n);
            const double middle = SecondsNow();
            BatchImage(host, image, output, n);
            bareSeconds += middle - start;
            imageSeconds += SecondsNow() - middle;
        }
        using benchmark::Counter;
        state.counters["bare_us"] = Counter(bareSeconds * 1e6, Counter::kAvgIterations);
        state.counters["image_us"] = Counter(imageSeconds * 1e6, Counter::kAvgIterations);
        state.counters["ratio"] = imageSeconds / bareSeconds;
    });
}
BENCHMARK(BM_ImageVsBare)
    ->ArgName("preview")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// ---------------------------------------------------------------- whole batches

// Batches of 1 to range through GerarLote. Memory must not grow with the
// range: one bitmap serves the whole run.
void BM_Batch(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder programFolder("batch_bench_batch");
        TRecordingMessageBoxes boxes;
        const TRecordingShellOpener noFileBrowser;
        TPreviewedBarcode symbol(true);
        TBenchHost host(symbol.Barcode(), programFolder.Path(),
                        static_cast<std::int32_t>(state.range(0)));

        const PROCESS_MEMORY_COUNTERS before = MemoryNow();
        for (auto _ : state) {
            GerarLote(host);
            if (const auto failures = boxes.Failures(); !failures.empty()) {
                state.SkipWithError(failures.front().c_str());
                break;
            }
        }
        const PROCESS_MEMORY_COUNTERS after = MemoryNow();

        state.SetItemsProcessed(state.iterations() * state.range(0));
        SetMemoryCounters(state, before, after, host.Watch().LargestWorkingSet());
    });
}
BENCHMARK(BM_Batch)
    ->ArgName("range")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------- report

// The team's goals as ratios. The goal lines come from the paired
// benchmarks; the lines marked "apart" divide the times of the benchmarks run
// one after the other, which a busy machine skews.
class TBatchGoals : public TGoalReporter {
protected:
    void PrintGoals() const override {
        // The goals, through the real window against as many encodings and
        // plain saves: at 1,000 images at most the plain saves' cost, and
        // at 10,000 the last 1,000 images at most 0.7 times theirs.
        PrintRatio("window loop of 1000 / (1000 bare encodes + 1000 plain saves)",
                   Value(kWindow1000, "ratio"), 1);
        PrintRatio("window loop's last 1000 of 10000 / (the plain saves' last 1000)",
                   Value(kWindow10000, "last_ratio"), 0.7);
        PrintRatio("window loop of 10000 / (10000 bare encodes + 10000 plain saves)",
                   Value(kWindow10000, "ratio"), 0);
        PrintRatio("batch image / (bare encode + plain save)",
                   Value("BM_ImageVsBare/preview:1/real_time", "ratio"), 0);
        PrintRatio("batch image without preview / (bare encode + plain save)",
                   Value("BM_ImageVsBare/preview:0/real_time", "ratio"), 0);
        // Apart: how flat the window's cost per image stays as the folder
        // fills, and what the platform's file creation adds meanwhile.
        PrintRatio("window loop per image, 10000 / 1000",
                   Divide(Value(kWindow10000, "loop_us"), Value(kWindow1000, "loop_us")), 0);
        for (const char* images : {"1000", "10000"}) {
            const std::string name =
                std::string("BM_WindowVsBare/images:") + images + "/iterations:1/real_time";
            if (Value(name, "loop_us") > 0)
                std::printf("per image, %s images: window %.0f us, plain save %.0f us; "
                            "last 1000: window %.0f us, plain save %.0f us\n",
                            images, Value(name, "loop_us"), Value(name, "bare_us"),
                            Value(name, "last_loop_us"), Value(name, "last_bare_us"));
        }
        PrintRatio(
            "plain save per file, 10000 / 1000",
            Divide(Value("BM_PlainSaveFiles/files:10000/iterations:1/real_time", "us_per_file"),
                   Value("BM_PlainSaveFiles/files:1000/iterations:1/real_time", "us_per_file")),
            0);
        const double bare = Value(kBareEncode, kTime) + Value(kPlainSave, kTime);
        PrintRatio("apart: batch per image, range 1000 / (bare encode + plain save)",
                   Divide(Value("BM_Batch/range:1000/real_time", kTime) / kAttendanceNumbers, bare),
                   0);
    }

private:
    static constexpr const char* kWindow1000 = "BM_WindowVsBare/images:1000/iterations:1/real_time";
    static constexpr const char* kWindow10000 =
        "BM_WindowVsBare/images:10000/iterations:1/real_time";
    static constexpr const char* kBareEncode = "BM_BareEncode/real_time";
    static constexpr const char* kPlainSave = "BM_PlainSave/real_time";
};

} // namespace
} // namespace bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::RegisterWindowBenchmarks();
    bench::TBatchGoals reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
