// What the benchmarks share: the window's values, the bare library encoding
// and the plain save that a batch image is measured against, and a symbol
// object with the display control's preview.
#pragma once

#include "app/Lote.h"
#include "atendimento/SimboloDaJanela.h"
#include "tests/support/Files.h"
#include "tests/support/TInMemoryWindow.h"
#include "tests/support/TRecordingMessageBoxes.h"
#include "tests/support/TRecordingShellOpener.h"
#include "vcl/core/Classes.h"
#include "vcl/core/Dialogs.h"
#include "vcl/core/WholeFile.h"
#include "zint/uBitMapOverriden.h"
#include "zint/uZintBarcode.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>
#include <zint.h>
// After windows.h, which it needs.
#include <psapi.h>

namespace bench {

using testing_files::TTempFolder;

// The benchmarks take attendance numbers 1 to 1000 in turn, as a batch of
// 1000 does, so the URLs and file names have the same lengths everywhere.
inline constexpr int kAttendanceNumbers = 1000;
inline const std::string kDomain = "www.example.com";
inline const std::string kPort = "8682";
inline constexpr std::int32_t kUnit = 1;

inline int AttendanceNumberAt(std::int64_t iteration) {
    return 1 + static_cast<int>(iteration % kAttendanceNumbers);
}

// Runs a benchmark body; a failure ends the benchmark with its message
// instead of the process.
void RunGuarded(benchmark::State& state, const std::function<void()>& body);

using SymbolPtr = TZintBarcode::SymbolPtr;

// A bare library record with the window's symbol settings.
SymbolPtr CreateQrSymbol();
// ZBarcode_Clear, then ZBarcode_Encode_and_Buffer.
void EncodeBare(zint_symbol& symbol, const std::string& url);
// The bytes written through the very file operations of the batch's save
// (vcl::WriteWholeFile), in one write.
void WholeFileSave(const std::string& fileName, const std::vector<std::uint8_t>& bytes);
// One create (an existing file replaced), one write and one close under the
// name; nothing else.
void CreateWriteClose(const std::string& fileName, const std::vector<std::uint8_t>& bytes);
// The plain save a batch image is held against: "~<name>.tmp" created
// beside the file, one write, the close, and one MoveFileExA over the file's
// name; nothing else.
void PlainSave(const std::string& fileName, const std::vector<std::uint8_t>& bytes);
// The bytes of one batch image file, from a real rendering at the window's
// settings.
const std::vector<std::uint8_t>& BatchImageBytes();

// The name of the bare file of attendance number n, in the batch's pattern
// under a domain of its own (a few characters longer than the batch's).
std::string BareFileName(const std::string& folder, int attendanceNumber);
// One bare image: the library encoding of n's URL and the plain save of
// that many bytes as n's bare file.
void BareImage(zint_symbol& symbol, const std::vector<std::uint8_t>& bytes,
               const std::string& folder, int attendanceNumber);
// The largest working set seen while a batch runs. A sample costs about
// 50 us under Wine, so only every tenth call takes one.
class TMemoryWatch {
public:
    void Sample();
    SIZE_T LargestWorkingSet() const { return largestWorkingSet_; }

private:
    std::uint64_t calls_ = 0;
    SIZE_T largestWorkingSet_ = 0;
};

// The window as the batch sees it, without its windows: the window's
// default fields and the range 1 to last, the symbol object given, and
// message processing that samples memory.
class TBenchHost final : public TInMemoryWindow {
public:
    TBenchHost(TZintBarcode& barcode, std::string programFolder, std::int32_t last);

    void ProcessMessages() override { watch_.Sample(); }

    const TMemoryWatch& Watch() const { return watch_; }

private:
    TMemoryWatch watch_;
};

// One image as the batch makes it (GerarImagem), on a host without windows,
// into the output folder of a run.
void BatchImage(TBenchHost& host, TBitmap& image, vcl::TWholeFileFolder& output,
                int attendanceNumber);

// Seconds since an arbitrary start, from the performance counter.
double SecondsNow();

// A symbol object that, like the display control's, renders its preview
// after every change (when asked to).
class TPreviewedBarcode {
public:
    explicit TPreviewedBarcode(bool preview);
    TPreviewedBarcode(const TPreviewedBarcode&) = delete;
    TPreviewedBarcode& operator=(const TPreviewedBarcode&) = delete;

    TZintBarcode& Barcode() { return barcode_; }

private:
    TBitmap preview_;
    TZintBarcode barcode_;
};

PROCESS_MEMORY_COUNTERS MemoryNow();
// The process's memory around a benchmark: the peak working set, how much
// the peak, the largest working set seen and the private bytes grew.
void SetMemoryCounters(benchmark::State& state, const PROCESS_MEMORY_COUNTERS& before,
                       const PROCESS_MEMORY_COUNTERS& after, SIZE_T largestWorkingSetSeen);

// The console table, then each goal of the program beside what was
// measured (PrintGoals). With repetitions, each value is the median.
class TGoalReporter : public benchmark::ConsoleReporter {
public:
    TGoalReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

protected:
    static constexpr const char* kTime = "seconds per iteration";

    virtual void PrintGoals() const = 0;

    // The median of the benchmark's repetitions (kTime, or a counter); 0 for
    // one that did not run.
    double Value(const std::string& name, const std::string& what) const;
    static double Divide(double part, double whole) { return whole > 0 ? part / whole : 0; }
    // "label = ratio (goal: at most goal, met)"; a goal of 0 prints the ratio
    // without a goal; a ratio of 0 (a benchmark left out) prints nothing.
    static void PrintRatio(const std::string& label, double ratio, double goal);

private:
    struct TSamples {
        std::vector<double> values;
        std::optional<double> median;
    };

    void Collect(const Run& run);
    void Add(const std::string& name, const std::string& what, const Run& run, double value);

    std::map<std::string, TSamples> samples_;
};

// The benchmarks through the real main window (window_bench.cpp), registered
// after all others so that they run last.
void RegisterWindowBenchmarks();

} // namespace bench
