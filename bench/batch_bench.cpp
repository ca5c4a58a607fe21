// What one batch image costs, set beside what it cannot do without: one bare
// library encoding of its URL and one bare write of its file's bytes.
//
// Every benchmark takes attendance numbers 1 to 1000 in turn, as a batch of
// 1000 does, so the URLs and file names have the same lengths everywhere.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <windows.h>
#include <zint.h>

namespace {

constexpr int kAtendimentos = 1000;
constexpr const char* kUrlPrefix = "http://www.example.com:8682/mesavia.html?und=1&atd=";
constexpr float kScale = 3.0f;

// The window's symbol settings. Option3 928 reaches QR Code as a chosen mask,
// so the bare encoding takes it too.
constexpr int kOption3 = 928;

int AtendimentoDaVolta(std::int64_t volta) {
    return 1 + static_cast<int>(volta % kAtendimentos);
}

std::string UrlBare(int atendimento) {
    return kUrlPrefix + std::to_string(atendimento);
}

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const noexcept { ZBarcode_Delete(symbol); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

SymbolPtr CreateQrSymbol(int option3) {
    SymbolPtr symbol(ZBarcode_Create());
    if (!symbol)
        throw std::runtime_error("ZBarcode_Create failed");
    symbol->symbology = BARCODE_QRCODE;
    symbol->option_1 = -1;
    symbol->option_2 = 0;
    symbol->option_3 = option3;
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = 1;
    return symbol;
}

void EncodeBare(zint_symbol& symbol, const std::string& url) {
    ZBarcode_Clear(&symbol);
    const int result =
        ZBarcode_Encode_and_Buffer(&symbol, reinterpret_cast<const unsigned char*>(url.data()),
                                   static_cast<int>(url.size()), 0);
    if (result >= ZINT_ERROR)
        throw std::runtime_error(symbol.errtxt);
}

int Stride24(int width) {
    return (width * 24 + 31) / 32 * 4;
}

// The size of one batch image file, from a real encoding enlarged by the
// window's scale: 54 header bytes and the padded rows.
std::size_t BatchImageFileSize() {
    static const std::size_t size = [] {
        auto symbol = CreateQrSymbol(kOption3);
        EncodeBare(*symbol, UrlBare(kAtendimentos));
        const int width = static_cast<int>(std::nearbyint(symbol->bitmap_width * double{kScale}));
        const int height = static_cast<int>(std::nearbyint(symbol->bitmap_height * double{kScale}));
        return std::size_t{54} +
               static_cast<std::size_t>(Stride24(width)) * static_cast<std::size_t>(height);
    }();
    return size;
}

// A fresh folder under the system's temporary folder, removed with its files.
class TTempFolder {
public:
    explicit TTempFolder(const std::string& name) {
        char temp[MAX_PATH];
        const DWORD length = GetTempPathA(MAX_PATH, temp);
        if (length == 0 || length >= MAX_PATH)
            throw std::runtime_error("GetTempPathA failed");
        path_ = std::string(temp) + name + "-" + std::to_string(GetCurrentProcessId()) + "\\";
        RemoveFiles();
        if (!CreateDirectoryA(path_.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create " + path_);
    }
    ~TTempFolder() {
        RemoveFiles();
        RemoveDirectoryA(path_.c_str());
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    void RemoveFiles() const {
        WIN32_FIND_DATAA entry;
        HANDLE search = FindFirstFileA((path_ + "*").c_str(), &entry);
        if (search == INVALID_HANDLE_VALUE)
            return;
        do {
            if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFileA((path_ + entry.cFileName).c_str());
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }

    std::string path_;
};

// A file name of the same length as the batch's for that number.
std::string BareFileName(const std::string& folder, int atendimento) {
    char name[32];
    std::snprintf(name, sizeof name, "A%07d.bmp", atendimento);
    return folder + "www.example.com-8682_U0000001" + name;
}

void WriteBare(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    HANDLE file = CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        throw std::runtime_error("cannot create " + fileName);
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != bytes.size())
        throw std::runtime_error("cannot write " + fileName);
}

void BM_BareEncode(benchmark::State& state) {
    auto symbol = CreateQrSymbol(static_cast<int>(state.range(0)));
    std::int64_t volta = 0;
    for (auto _ : state) {
        EncodeBare(*symbol, UrlBare(AtendimentoDaVolta(volta++)));
        benchmark::DoNotOptimize(symbol->bitmap);
    }
}
BENCHMARK(BM_BareEncode)
    ->ArgName("option_3")
    ->Arg(kOption3)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_BareWrite(benchmark::State& state) {
    TTempFolder folder("batch_bench_write");
    const std::vector<std::uint8_t> bytes(BatchImageFileSize(), 0xFF);
    std::int64_t volta = 0;
    for (auto _ : state)
        WriteBare(BareFileName(folder.Path(), AtendimentoDaVolta(volta++)), bytes);
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_BareWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The console table, then the team's goal as a ratio of the times per
// iteration (wall clock): one batch image against one bare encoding plus one
// bare write.
class TGoalReporter : public benchmark::ConsoleReporter {
public:
    TGoalReporter() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration && run.iterations > 0)
                secondsPerIteration_[run.benchmark_name()] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        PrintRatio("batch image / (bare encode + bare write)", "BM_BatchImage/preview:1/real_time",
                   3.0);
        PrintRatio("batch image without preview / (bare encode + bare write)",
                   "BM_BatchImage/preview:0/real_time", 3.0);
    }

private:
    void PrintRatio(const char* label, const std::string& image, double goal) {
        const auto found = [this](const std::string& name) {
            return secondsPerIteration_.count(name) != 0;
        };
        if (!found(image) || !found(kBareEncode) || !found(kBareWrite))
            return;
        const double ratio = secondsPerIteration_[image] /
                             (secondsPerIteration_[kBareEncode] + secondsPerIteration_[kBareWrite]);
        std::printf("%s = %.2f (goal: at most %.0f, %s)\n", label, ratio, goal,
                    ratio <= goal ? "met" : "NOT met");
        std::fflush(stdout);
    }

    static constexpr const char* kBareEncode = "BM_BareEncode/option_3:928/real_time";
    static constexpr const char* kBareWrite = "BM_BareWrite/real_time";
    std::map<std::string, double> secondsPerIteration_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TGoalReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
