/*
 * Supplies the timed pieces and the measuring tools of the benchmarks. The bare pieces encode a
 * URL with the library directly and save ready-made image bytes, while the batch piece runs the
 * batch's own image routine on a host without windows; both take their symbol settings from the
 * window's description. The reporter gathers results as they are reported and prints the ratios at
 * the end.
 */
#include "bench/BenchSupport.h"

#include "app/Lote.h"
#include "atendimento/Atendimento.h"
#include "tests/support/TestSupport.h"
#include "vcl/core/BmpFormat.h"
#include "vcl/core/Classes.h"
#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"
#include "vcl/core/WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

namespace bench {

void RunGuarded(benchmark::State& state, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

SymbolPtr CreateQrSymbol() {
    return SimboloDaJanela().CopySymbol();
}

void EncodeBare(zint_symbol& symbol, const std::string& url) {
    // The record is reused from one image to the next, so the previous symbol has to be cleared
    // before encoding again.
    ZBarcode_Clear(&symbol);
    const int result =
        ZBarcode_Encode_and_Buffer(&symbol, reinterpret_cast<const unsigned char*>(url.data()),
                                   static_cast<int>(url.size()), 0);
    // Codes below ZINT_ERROR are warnings, which still leave a usable symbol.
    if (result >= ZINT_ERROR)
        throw std::runtime_error(symbol.errtxt);
}

void WholeFileSave(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    vcl::WriteWholeFile(fileName, [&](vcl::TStream& stream) {
        stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    });
}

void CreateWriteClose(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    vcl::TScopedKernelHandle file(CreateFileA(fileName.c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        throw std::runtime_error("cannot create " + fileName);
    DWORD written = 0;
    const BOOL wrote =
        WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    file.Reset();
    // WriteFile can succeed with fewer bytes than asked, so the count is compared as well.
    if (!wrote || written != bytes.size())
        throw std::runtime_error("cannot write " + fileName);
}

void PlainSave(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    // "C:\x\a.bmp" gives "C:\x\~a.bmp.tmp". Staying in the same folder keeps the move a rename
    // within one volume; without MOVEFILE_COPY_ALLOWED, a move to another volume fails.
    const std::string temporaryName =
        vcl::ExtractFilePath(fileName) + "~" + vcl::ExtractFileName(fileName) + ".tmp";
    CreateWriteClose(temporaryName, bytes);
    if (!MoveFileExA(temporaryName.c_str(), fileName.c_str(), MOVEFILE_REPLACE_EXISTING))
        throw std::runtime_error("cannot move " + temporaryName + " over " + fileName);
}

// The first call renders attendance number 1000 in memory and later calls return the same vector,
// so call it once before a timed loop to keep the rendering out of the measurement.
const std::vector<std::uint8_t>& BatchImageBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        TZintBarcode barcode;
        ConfigurarComoAJanela(barcode);
        barcode.SetData(
            vcl::AnsiToWide(UrlDoAtendimento(kDomain, kPort, kUnit, kAttendanceNumbers)));
        TBitmap image;
        barcode.RenderToBitmap(image);
        testing_files::TLimitedStream stream;
        vcl::WriteBmp(image, stream);
        return stream.Bytes();
    }();
    return bytes;
}

std::string BareFileName(const std::string& folder, int attendanceNumber) {
    return folder + NomeDoAtendimento("bare.example.com:8682", kUnit, attendanceNumber);
}

// The fresh encoding is not what gets saved: the same bytes go under every number's name, so
// encoding and saving are the only costs.
void BareImage(zint_symbol& symbol, const std::vector<std::uint8_t>& bytes,
               const std::string& folder, int attendanceNumber) {
    EncodeBare(symbol, UrlDoAtendimento(kDomain, kPort, kUnit, attendanceNumber));
    PlainSave(BareFileName(folder, attendanceNumber), bytes);
}

void TMemoryWatch::Sample() {
    // The old count is tested, so calls 1, 11, 21 and so on take a sample: 1000 calls give 100,
    // and even a single call gives one.
    if (calls_++ % 10 == 0)
        largestWorkingSet_ = std::max(largestWorkingSet_, MemoryNow().WorkingSetSize);
}

TBenchHost::TBenchHost(TZintBarcode& barcode, std::string programFolder, std::int32_t last)
    : TInMemoryWindow(std::move(programFolder), barcode) {
    unidade = std::to_string(kUnit);
    atFim = std::to_string(last);
    // Both fields follow last: 1000 puts "1000" in each.
    qtdMax = atFim;
    dominio = kDomain;
    porta = kPort;
}

void BatchImage(TBenchHost& host, TBitmap& image, vcl::TWholeFileFolder& output,
                int attendanceNumber) {
    GerarImagem(host, image, output, kUnit, attendanceNumber);
}

double SecondsNow() {
    // The frequency is fixed while the system runs, so it is asked for once. With 10,000,000
    // counts a second, 25,000,000 counts are 2.5 seconds.
    static const double frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return static_cast<double>(value.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

TPreviewedBarcode::TPreviewedBarcode(bool preview) {
    ConfigurarComoAJanela(barcode_);
    // Set after the settings are copied, so that copying renders no preview. The handler holds
    // this, so the object must stay where it was built.
    if (preview)
        barcode_.SetOnChange([this](vcl::TPersistent*) { barcode_.RenderToBitmap(preview_); });
}

PROCESS_MEMORY_COUNTERS MemoryNow() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        throw std::runtime_error("GetProcessMemoryInfo failed");
    return counters;
}

namespace {

// Converts before subtracting because SIZE_T is unsigned: 1024 after 3072 gives -2, not a huge
// number.
double Kilobytes(SIZE_T after, SIZE_T before) {
    return (static_cast<double>(after) - static_cast<double>(before)) / 1024.0;
}

} // namespace

void SetMemoryCounters(benchmark::State& state, const PROCESS_MEMORY_COUNTERS& before,
                       const PROCESS_MEMORY_COUNTERS& after, SIZE_T largestWorkingSetSeen) {
    state.counters["peak_ws_MB"] = static_cast<double>(after.PeakWorkingSetSize) / 1048576.0;
    // The peak covers the whole life of the process, so this stays 0 when an earlier benchmark
    // reached higher.
    state.counters["peak_ws_growth_KB"] =
        Kilobytes(after.PeakWorkingSetSize, before.PeakWorkingSetSize);
    // The working set can shrink before the final reading, so the larger of the sampled and final
    // values counts.
    state.counters["ws_growth_KB"] =
        Kilobytes(std::max(largestWorkingSetSeen, after.WorkingSetSize), before.WorkingSetSize);
    state.counters["private_growth_KB"] = Kilobytes(after.PagefileUsage, before.PagefileUsage);
}

void TGoalReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs)
        Collect(run);
    ConsoleReporter::ReportRuns(runs);
}

void TGoalReporter::Finalize() {
    ConsoleReporter::Finalize();
    std::printf("\n");
    PrintGoals();
    std::fflush(stdout);
}

void TGoalReporter::Collect(const Run& run) {
    // Leaves failed runs out of the medians and keeps the division below from dividing by zero.
    if (run.error_occurred || run.iterations <= 0)
        return;
    const std::string name = run.run_name.str();
    Add(name, kTime, run, run.real_accumulated_time / static_cast<double>(run.iterations));
    for (const auto& [counter, value] : run.counters)
        Add(name, counter, run, value.value);
}

// Repetitions and their aggregates share a key, since the run name lacks the aggregate's suffix.
// Aggregates other than the median are dropped, though their entry is still created.
void TGoalReporter::Add(const std::string& name, const std::string& what, const Run& run,
                        double value) {
    TSamples& samples = samples_[name + "|" + what];
    if (run.run_type == Run::RT_Iteration)
        samples.values.push_back(value);
    else if (run.aggregate_name == "median")
        samples.median = value;
}

// Prefers the median the library reported and otherwise works it out from a sorted copy: 3, 1, 2
// gives 2, and 4, 1, 3, 2 gives 2.5.
double TGoalReporter::Value(const std::string& name, const std::string& what) const {
    const auto found = samples_.find(name + "|" + what);
    if (found == samples_.end())
        return 0;
    if (found->second.median)
        return *found->second.median;
    std::vector<double> values = found->second.values;
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void TGoalReporter::PrintRatio(const std::string& label, double ratio, double goal) {
    if (ratio <= 0)
        return;
    // The comparison uses the unrounded ratio: 1.004 against a goal of 1 prints as 1.00 and NOT
    // met.
    if (goal > 0)
        std::printf("%s = %.2f (goal: at most %g, %s)\n", label.c_str(), ratio, goal,
                    ratio <= goal ? "met" : "NOT met");
    else
        std::printf("%s = %.2f\n", label.c_str(), ratio);
    std::fflush(stdout);
}

} // namespace bench
