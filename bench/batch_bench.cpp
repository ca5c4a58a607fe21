// What one batch image costs, set beside what it cannot do without: one bare
// library encoding of its URL and one bare write of its file's bytes. Then
// whole batches through GerarLote, with the process's memory before and after.
//
// Every benchmark takes attendance numbers 1 to 1000 in turn, as a batch of
// 1000 does, so the URLs and file names have the same lengths everywhere.
// Times are wall-clock times: under Wine much of a file write happens outside
// the process's own CPU time.

#include "app/Lote.h"
#include "funcoes2/funcoes2.h"
#include "vcl/Dialogs.h"
#include "vcl/Graphics.h"
#include "vcl/SysUtils.h"
#include "zint/uBitMapOverriden.h"
#include "zint/uZintBarcode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <psapi.h>
#include <windows.h>
#include <zint.h>

namespace {

constexpr int kAtendimentos = 1000;
const std::string kDominio = "www.example.com";
const std::string kPorta = "8682";
constexpr std::int32_t kUnidade = 1;

// The window's symbol settings. Option3 928 reaches QR Code as a chosen mask
// (pattern 2), which spares the library its search for the best mask, so the
// bare encoding takes it too; option_3 0 is there for comparison.
constexpr int kOption3 = 928;

int AtendimentoDaVolta(std::int64_t volta) {
    return 1 + static_cast<int>(volta % kAtendimentos);
}

// A benchmark body whose failure ends the benchmark with its message instead
// of the process.
void RunGuarded(benchmark::State& state, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// ---------------------------------------------------------------- bare parts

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

void WriteBare(const std::string& fileName, const std::vector<std::uint8_t>& bytes) {
    const HANDLE file = CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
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

// ---------------------------------------------------------------- folders

void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name == "." || name == "..")
                continue;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(folder + name + "\\");
            else
                DeleteFileA((folder + name).c_str());
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}

// A fresh folder under the system's temporary folder, removed with all it
// holds. The path ends in a separator.
class TTempFolder {
public:
    explicit TTempFolder(const std::string& name) {
        char temp[MAX_PATH];
        const DWORD length = GetTempPathA(MAX_PATH, temp);
        if (length == 0 || length >= MAX_PATH)
            throw std::runtime_error("GetTempPathA failed");
        path_ = vcl::Format("%s%s-%lu\\", temp, name.c_str(), GetCurrentProcessId());
        RemoveTree(path_);
        if (!CreateDirectoryA(path_.c_str(), nullptr))
            throw std::runtime_error("cannot create " + path_);
    }
    ~TTempFolder() { RemoveTree(path_); }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// ---------------------------------------------------------------- the window's symbol

// The symbol settings of the main window's display control.
void ConfigureLikeTheWindow(TZintBarcode& barcode) {
    barcode.SetBarcodeType(TZBType::tBARCODE_QRCODE);
    barcode.SetScale(3);
    barcode.SetFGColor(vcl::clBlack);
    barcode.SetBGColor(vcl::clWhite);
    barcode.SetOption1(-1);
    barcode.SetOption2(0);
    barcode.SetOption3(kOption3);
    barcode.SetHeight(25);
    barcode.SetBorderWidth(0);
}

// A symbol object that, like the display control's, renders its preview
// after every change.
class TPreviewedBarcode {
public:
    explicit TPreviewedBarcode(bool preview) {
        ConfigureLikeTheWindow(barcode_);
        if (preview)
            barcode_.SetOnChange([this](vcl::TPersistent*) { barcode_.RenderToBitmap(preview_); });
    }

    TZintBarcode& Barcode() { return barcode_; }

private:
    TBitmap preview_;
    TZintBarcode barcode_;
};

// The size of one batch image file, from a real rendering at the window's
// settings: 54 header bytes and the padded rows.
std::size_t BatchImageFileSize() {
    static const std::size_t size = [] {
        TZintBarcode barcode;
        ConfigureLikeTheWindow(barcode);
        barcode.SetData(
            vcl::AnsiToWide(UrlDoAtendimento(kDominio, kPorta, kUnidade, kAtendimentos)));
        TBitmap image;
        barcode.RenderToBitmap(image);
        return std::size_t{54} +
               static_cast<std::size_t>(image.Stride()) * static_cast<std::size_t>(image.Height());
    }();
    return size;
}

// ---------------------------------------------------------------- one image

void BM_BareEncode(benchmark::State& state) {
    RunGuarded(state, [&] {
        auto symbol = CreateQrSymbol(static_cast<int>(state.range(0)));
        std::int64_t volta = 0;
        for (auto _ : state) {
            const int n = AtendimentoDaVolta(volta++);
            EncodeBare(*symbol, UrlDoAtendimento(kDominio, kPorta, kUnidade, n));
            benchmark::DoNotOptimize(symbol->bitmap);
        }
    });
}
BENCHMARK(BM_BareEncode)
    ->ArgName("option_3")
    ->Arg(kOption3)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void BM_BareWrite(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder folder("batch_bench_write");
        const std::vector<std::uint8_t> bytes(BatchImageFileSize(), 0xFF);
        std::int64_t volta = 0;
        for (auto _ : state) {
            const int n = AtendimentoDaVolta(volta++);
            WriteBare(vcl::Format("%sbare_%07d.bmp", folder.Path().c_str(), n), bytes);
        }
        state.counters["bytes"] = static_cast<double>(bytes.size());
    });
}
BENCHMARK(BM_BareWrite)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The batch image's own two steps apart, to show where its time goes beyond
// the bare parts: the rendering into a reused bitmap (encoding, raster copy
// into a temporary bitmap, stretch copy) and the saving of that bitmap.
void BM_RenderToBitmap(benchmark::State& state) {
    RunGuarded(state, [&] {
        TPreviewedBarcode symbol(false);
        TBitmap image;
        std::int64_t volta = 0;
        for (auto _ : state) {
            const int n = AtendimentoDaVolta(volta++);
            symbol.Barcode().SetData(
                vcl::AnsiToWide(UrlDoAtendimento(kDominio, kPorta, kUnidade, n)));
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
            vcl::AnsiToWide(UrlDoAtendimento(kDominio, kPorta, kUnidade, kAtendimentos)));
        TBitmap image;
        symbol.Barcode().RenderToBitmap(image);
        std::int64_t volta = 0;
        for (auto _ : state) {
            const int n = AtendimentoDaVolta(volta++);
            image.SaveToFile(ArquivoDoAtendimento(folder.Path(), kDominio, kUnidade, n));
        }
    });
}
BENCHMARK(BM_SaveToFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One image as the batch makes it, without the window's repaint: the URL and
// the file name, the type and the data (each a change, each a preview with
// preview:1), the batch's rendering and the file.
void BM_BatchImage(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder folder("batch_bench_image");
        TPreviewedBarcode symbol(state.range(0) != 0);
        TBitmap image;
        std::int64_t volta = 0;
        for (auto _ : state) {
            const int n = AtendimentoDaVolta(volta++);
            const std::string url = UrlDoAtendimento(kDominio, kPorta, kUnidade, n);
            const std::string fileName = ArquivoDoAtendimento(folder.Path(), kDominio, kUnidade, n);
            symbol.Barcode().SetBarcodeType(TZBType::tBARCODE_QRCODE);
            symbol.Barcode().SetData(vcl::AnsiToWide(url));
            symbol.Barcode().RenderToBitmap(image);
            image.SaveToFile(fileName);
        }
    });
}
BENCHMARK(BM_BatchImage)
    ->ArgName("preview")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// ---------------------------------------------------------------- whole batches

PROCESS_MEMORY_COUNTERS MemoryNow() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        throw std::runtime_error("GetProcessMemoryInfo failed");
    return counters;
}

// The largest working set seen while a batch runs. A sample costs about
// 50 us under Wine, so only every tenth image takes one.
class TMemoryWatch {
public:
    void Sample() {
        if (calls_++ % 10 == 0)
            largestWorkingSet_ = std::max(largestWorkingSet_, MemoryNow().WorkingSetSize);
    }
    SIZE_T LargestWorkingSet() const { return largestWorkingSet_; }

private:
    std::uint64_t calls_ = 0;
    SIZE_T largestWorkingSet_ = 0;
};

// Answers the batch's question No and keeps every other box's text.
class TNoPresenter : public vcl::TMessageBoxPresenter {
public:
    vcl::TModalResult Show(const vcl::TMessageBox& box) override {
        if (box.kind == vcl::TMessageBoxKind::ConfirmationBox)
            return vcl::TModalResult::mrNo;
        shown_.push_back(box.text);
        return vcl::TModalResult::mrOk;
    }
    const std::vector<std::string>& Shown() const { return shown_; }

private:
    std::vector<std::string> shown_;
};

// The window as the batch sees it, with the window's default fields and the
// range given; memTexto's change event runs AtualizarCodigo as in the window.
class TBenchHost : public TLoteHost {
public:
    TBenchHost(TZintBarcode& barcode, std::string programFolder, std::int32_t ultimo,
               TMemoryWatch& watch)
        : barcode_(barcode), programFolder_(std::move(programFolder)), ultimo_(ultimo),
          watch_(watch) {}

    std::int32_t Unidade() override { return kUnidade; }
    std::int32_t AtIni() override { return 1; }
    std::int32_t AtFim() override { return ultimo_; }
    std::int32_t QtdMax() override { return 1000; }
    std::string Dominio() override { return kDominio; }
    std::string Porta() override { return kPorta; }
    int TipoIndex() override { return 1; }
    std::string MemTexto() override { return memTexto_; }
    void SetMemTexto(const std::string& text) override {
        if (text == memTexto_)
            return;
        memTexto_ = text;
        AtualizarCodigo();
    }
    void FocusMemTexto() override {}
    void AtualizarCodigo() override { ::AtualizarCodigo(*this); }
    void Repaint() override {}
    void Refresh() override {}
    void ProcessMessages() override { watch_.Sample(); }
    TZintBarcode& Barcode() override { return barcode_; }
    std::string ProgramFolder() override { return programFolder_; }

private:
    TZintBarcode& barcode_;
    std::string programFolder_;
    std::int32_t ultimo_;
    TMemoryWatch& watch_;
    std::string memTexto_;
};

double Kilobytes(SIZE_T after, SIZE_T before) {
    return (static_cast<double>(after) - static_cast<double>(before)) / 1024.0;
}

// Batches of 1 to range through GerarLote. Memory must not grow with the
// range: one bitmap serves the whole run.
void BM_GerarLote(benchmark::State& state) {
    RunGuarded(state, [&] {
        TTempFolder programFolder("batch_bench_lote");
        TNoPresenter presenter;
        const vcl::TScopedMessageBoxPresenter boxes(presenter);
        const TScopedShellOpener noFileBrowser([](HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT) {
            return reinterpret_cast<HINSTANCE>(42);
        });
        TPreviewedBarcode symbol(true);
        TMemoryWatch watch;
        TBenchHost host(symbol.Barcode(), programFolder.Path(),
                        static_cast<std::int32_t>(state.range(0)), watch);

        const PROCESS_MEMORY_COUNTERS before = MemoryNow();
        for (auto _ : state) {
            GerarLote(host);
            if (!presenter.Shown().empty()) {
                state.SkipWithError(presenter.Shown().front().c_str());
                break;
            }
        }
        const PROCESS_MEMORY_COUNTERS after = MemoryNow();

        state.SetItemsProcessed(state.iterations() * state.range(0));
        state.counters["peak_ws_MB"] = static_cast<double>(after.PeakWorkingSetSize) / 1048576.0;
        state.counters["peak_ws_growth_KB"] =
            Kilobytes(after.PeakWorkingSetSize, before.PeakWorkingSetSize);
        state.counters["ws_growth_KB"] = Kilobytes(
            std::max(watch.LargestWorkingSet(), after.WorkingSetSize), before.WorkingSetSize);
        state.counters["private_growth_KB"] = Kilobytes(after.PagefileUsage, before.PagefileUsage);
    });
}
BENCHMARK(BM_GerarLote)
    ->ArgName("range")
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------- report

// The console table, then the team's goal as a ratio of the wall-clock times
// per iteration: one batch image against one bare encoding plus one bare write.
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
                   1, 3.0);
        PrintRatio("batch image without preview / (bare encode + bare write)",
                   "BM_BatchImage/preview:0/real_time", 1, 0.0);
        PrintRatio("GerarLote per image, range 1000 / (bare encode + bare write)",
                   "BM_GerarLote/range:1000/real_time", kAtendimentos, 0.0);
    }

private:
    // A goal of 0 prints the ratio without a goal.
    void PrintRatio(const char* label, const std::string& name, int images, double goal) {
        const auto found = [this](const std::string& key) {
            return secondsPerIteration_.count(key) != 0;
        };
        if (!found(name) || !found(kBareEncode) || !found(kBareWrite))
            return;
        const double ratio = secondsPerIteration_[name] / images /
                             (secondsPerIteration_[kBareEncode] + secondsPerIteration_[kBareWrite]);
        if (goal > 0)
            std::printf("%s = %.2f (goal: at most %.0f, %s)\n", label, ratio, goal,
                        ratio <= goal ? "met" : "NOT met");
        else
            std::printf("%s = %.2f\n", label, ratio);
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
