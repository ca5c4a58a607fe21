// What the sheet program costs beside the bare reading of its images, both
// measured in one run over the same files: the bare side is a plain loop that
// opens each image, reads it whole with one call and closes it. The folders
// of 100, 1,000 and 10,000 images are written once by the batch's own code.
// Measured: the whole job (listing, reading, the check, the PDF, the list,
// the final box) against the bare read; its steps apart (reading the images,
// writing the PDF) per card against the bare read per card; the check
// against the rest of the sheet; the PDF's bytes per card; and the program
// itself started as a user starts it: its memory at 10,000 cards, and how
// long the process outlives its last box or its window, 20 times each.
// Then every goal is printed as met or NOT met.
#include "bench/BenchSupport.h"

#include "folha/ConferenciaDosCartoes.h"
#include "folha/Folha.h"
#include "folha/LayoutDaFolha.h"
#include "folha/LogotipoDaFolha.h"
#include "folha/PdfDaFolha.h"
#include "tests/support/Files.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TInMemoryWindow.h"
#include "tests/support/TRecordingMessageBoxes.h"
#include "vcl/core/FileSearch.h"
#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

namespace bench {
namespace {

constexpr int kCardCounts[] = {100, 1000, 10000};
// The program's runs that time its end, each way.
constexpr int kProgramRuns = 20;
constexpr int kProgramRunCards = 100;
// The largest a whole batch image can be: the bare read takes each in one call.
constexpr DWORD kBareBuffer = 1 << 20;
// How long a run of the program may take before the benchmark gives up on it.
constexpr double kProgramTimeoutSeconds = 120;

// The images of a batch of `cards` cards (unit 1, numbers 1 to cards),
// written by the batch's own code into QRCodes of a program folder.
class TBatchImages {
public:
    explicit TBatchImages(int cards) : programFolder_("sheet_bench") {
        TInMemoryWindow(programFolder_.Path()).RunBatch(1, 1, cards);
        for (const WIN32_FIND_DATAW& entry : vcl::TFileSearch(vcl::Utf8ToWide(Folder() + "\\*")))
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                files_.push_back(vcl::Utf8ToWide(Folder() + "\\") + entry.cFileName);
        if (files_.size() != static_cast<std::size_t>(cards))
            throw std::runtime_error("the batch did not write its images");
    }

    const std::string& ProgramFolder() const { return programFolder_.Path(); }
    std::string Folder() const { return programFolder_.Path() + "QRCodes"; }
    const std::vector<std::wstring>& Files() const { return files_; }

private:
    testing_files::TTempFolder programFolder_;
    std::vector<std::wstring> files_;
};

const TBatchImages& BatchImages(int cards) {
    static std::map<int, std::unique_ptr<TBatchImages>> folders;
    std::unique_ptr<TBatchImages>& folder = folders[cards];
    if (!folder)
        folder = std::make_unique<TBatchImages>(cards);
    return *folder;
}

// The bare side: every image opened, read whole (one ReadFile into a buffer
// larger than any) and closed. Gives the seconds it took.
double BareRead(const std::vector<std::wstring>& files) {
    static std::vector<std::uint8_t> buffer(kBareBuffer);
    const double start = SecondsNow();
    for (const std::wstring& file : files) {
        const vcl::TScopedKernelHandle handle(CreateFileW(file.c_str(), GENERIC_READ,
                                                          FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                                          FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD read = 0;
        if (!handle || !ReadFile(handle.Get(), buffer.data(), kBareBuffer, &read, nullptr) ||
            read == 0 || read == kBareBuffer)
            throw std::runtime_error("the bare read failed");
    }
    return SecondsNow() - start;
}

// The program's whole job on the folder, the viewer replaced and the boxes
// recorded. Gives the seconds it took.
double Sheet(const TBatchImages& images) {
    TRecordingMessageBoxes boxes;
    const TTrocaDoAbridorDoShell noViewer([](HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT) {
        return reinterpret_cast<HINSTANCE>(33); // above 32: opened
    });
    const double start = SecondsNow();
    if (ExecutarFolha({}, images.ProgramFolder()) != kFolhaPronta)
        throw std::runtime_error(boxes.boxes.empty() ? "the sheet failed"
                                                     : boxes.boxes.back().text);
    return SecondsNow() - start;
}

std::int64_t FileSize(const std::string& fileName) {
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExA(fileName.c_str(), GetFileExInfoStandard, &attributes))
        return 0;
    return static_cast<std::int64_t>(attributes.nFileSizeHigh) << 32 | attributes.nFileSizeLow;
}

// The name the benchmark library gives a run.
std::string Name(const char* benchmark, int cards, int iterations) {
    return std::string(benchmark) + "/cards:" + std::to_string(cards) +
           "/iterations:" + std::to_string(iterations) + "/real_time";
}

// The whole sheet against the bare read of its images, in turn.
void BM_SheetAgainstBareRead(benchmark::State& state) {
    RunGuarded(state, [&] {
        const auto cards = static_cast<int>(state.range(0));
        const TBatchImages& images = BatchImages(cards);
        double bare = 0;
        double sheet = 0;
        for (auto _ : state) {
            bare += BareRead(images.Files());
            sheet += Sheet(images);
        }
        const double perCard = 1000.0 / (static_cast<double>(state.iterations()) * cards);
        state.counters["bare_ms_per_card"] = bare * perCard;
        state.counters["sheet_ms_per_card"] = sheet * perCard;
        state.counters["sheet_per_bare"] = sheet / bare;
        state.counters["bytes_per_card"] =
            static_cast<double>(FileSize(ArquivoDaFolha(images.Folder()))) / cards;
    });
}
BENCHMARK(BM_SheetAgainstBareRead)
    ->ArgName("cards")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The sheet's own steps against the bare read, in turn: the images read
// into their grids (the program's reading, without the check), and the PDF
// of those cards once checked (their captions hold what their codes read as).
void BM_StepsAgainstBareRead(benchmark::State& state) {
    RunGuarded(state, [&] {
        const auto cards = static_cast<int>(state.range(0));
        const TBatchImages& images = BatchImages(cards);
        double bare = 0;
        double reading = 0;
        double pdf = 0;
        for (auto _ : state) {
            bare += BareRead(images.Files());
            const double start = SecondsNow();
            TImagensDaPasta read = LerCartoesDaPasta(images.Folder());
            reading += SecondsNow() - start;
            ConferirCartoes(images.Folder(), read.cartoes);
            const TLayoutDaFolha layout(TOpcoesDaFolha{}, read.cartoes);
            const double laidOut = SecondsNow();
            benchmark::DoNotOptimize(PdfDaFolha(read.cartoes, layout, "QRCodes"));
            pdf += SecondsNow() - laidOut;
        }
        const double perCard = 1000.0 / (static_cast<double>(state.iterations()) * cards);
        state.counters["bare_ms_per_card"] = bare * perCard;
        state.counters["read_ms_per_card"] = reading * perCard;
        state.counters["pdf_ms_per_card"] = pdf * perCard;
        state.counters["read_per_bare"] = reading / bare;
        state.counters["pdf_per_bare"] = pdf / bare;
    });
}
BENCHMARK(BM_StepsAgainstBareRead)
    ->ArgName("cards")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same sheet with a logo of 600 x 400 pixels on every card, against it
// without one, in one run: the logo is one image of the document.
void BM_PdfWithLogo(benchmark::State& state) {
    RunGuarded(state, [&] {
        const TBatchImages& images = BatchImages(static_cast<int>(state.range(0)));
        std::vector<TCartao> cards = LerCartoesDaPasta(images.Folder()).cartoes;
        ConferirCartoes(images.Folder(), cards);
        const testing_files::TTempFolder folder("bench-logo");
        WriteImageFile(folder.File("logo.png"), 600, 400, TImageFormat::Png);
        TOpcoesDaFolha options;
        options.logo = folder.File("logo.png");
        double plainSeconds = 0;
        double logoSeconds = 0;
        for (auto _ : state) {
            // Each side lays its sheet out as the job does; reading the logo
            // belongs to the sheet that has one.
            const double start = SecondsNow();
            const TLayoutDaFolha plain(TOpcoesDaFolha{}, cards);
            benchmark::DoNotOptimize(PdfDaFolha(cards, plain, "QRCodes"));
            const double between = SecondsNow();
            const TLayoutDaFolha withLogo(options, cards, LogotipoDasOpcoes(options));
            benchmark::DoNotOptimize(PdfDaFolha(cards, withLogo, "QRCodes"));
            plainSeconds += between - start;
            logoSeconds += SecondsNow() - between;
        }
        state.counters["logo_per_sheet"] = logoSeconds / plainSeconds;
    });
}
BENCHMARK(BM_PdfWithLogo)
    ->ArgName("cards")
    ->Arg(1000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole sheet, and in the same iteration the check of its cards alone:
// the sheet without the check is the difference, and check_per_sheet what
// the check adds to it.
void BM_SheetWithAndWithoutCheck(benchmark::State& state) {
    RunGuarded(state, [&] {
        const TBatchImages& images = BatchImages(static_cast<int>(state.range(0)));
        double sheet = 0;
        double check = 0;
        for (auto _ : state) {
            sheet += Sheet(images);
            std::vector<TCartao> cards = LerCartoesDaPasta(images.Folder()).cartoes;
            const double start = SecondsNow();
            ConferirCartoes(images.Folder(), cards);
            check += SecondsNow() - start;
        }
        using benchmark::Counter;
        state.counters["sheet_s"] = Counter(sheet, Counter::kAvgIterations);
        state.counters["check_s"] = Counter(check, Counter::kAvgIterations);
        state.counters["check_per_sheet"] = check / (sheet - check);
    });
}
BENCHMARK(BM_SheetWithAndWithoutCheck)
    ->ArgName("cards")
    ->Arg(1000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ------------------------------------------------ the program itself

// A shown top-level window of the process: a box (#32770) or its window.
struct TShownWindow {
    HWND window = nullptr;
    bool box = false;
};

struct TWindowSearch {
    DWORD process;
    TShownWindow found;
};

BOOL CALLBACK MatchShownWindow(HWND window, LPARAM data) {
    auto& search = *reinterpret_cast<TWindowSearch*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner != search.process || !IsWindowVisible(window))
        return TRUE;
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    search.found = {window, std::string(className) == "#32770"};
    return FALSE;
}

TShownWindow ShownWindowOf(DWORD process) {
    TWindowSearch search{process, {}};
    EnumWindows(MatchShownWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

struct TProgramRun {
    double secondsAfterLastClose = -1; // from the last box or window gone to the process's end
    double outputAfterLastClose = -1;  // and to the end of its standard error
    double secondsToLastShown = 0;     // from the start to the last box or window shown
    double peakWorkingSetMb = 0;       // the process's, as its last window went
    DWORD exitCode = 0;
    int windowsClosed = 0;
};

// The read end of a pipe that the program's standard output and error go
// into, as a script that waits for them sees it: read until every writer
// has closed it (or kProgramTimeoutSeconds passed), on a thread of its own.
class TOutputWatch {
public:
    TOutputWatch() {
        SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
        HANDLE read = nullptr;
        HANDLE write = nullptr;
        if (!CreatePipe(&read, &write, &inheritable, 0))
            throw std::runtime_error("CreatePipe failed");
        read_.Reset(read);
        write_.Reset(write);
        SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
        reader_ = std::thread([this] {
            char buffer[4096];
            DWORD got = 0;
            while (ReadFile(read_.Get(), buffer, sizeof buffer, &got, nullptr))
                continue;
            closedAt_ = SecondsNow();
        });
    }
    ~TOutputWatch() {
        CancelIoEx(read_.Get(), nullptr);
        reader_.join();
    }
    TOutputWatch(const TOutputWatch&) = delete;
    TOutputWatch& operator=(const TOutputWatch&) = delete;

    HANDLE WriteEnd() const { return write_.Get(); }
    // Once the program has its copy.
    void CloseWriteEnd() { write_.Reset(); }
    // When the last writer closed it; 0 when none did within the time.
    double ClosedAt() {
        const double give = SecondsNow() + kProgramTimeoutSeconds;
        while (closedAt_ == 0 && SecondsNow() < give)
            Sleep(1);
        return closedAt_;
    }

private:
    vcl::TScopedKernelHandle read_;
    vcl::TScopedKernelHandle write_;
    std::atomic<double> closedAt_ = 0;
    std::thread reader_;
};

// mesavia-folha.exe (beside this program) started with that command line in
// the program folder, as a user or a script starts it, with the system's
// real viewer and its output into a pipe: every box is answered with OK as
// soon as it shows, the window is closed a second after it shows.
TProgramRun RunProgram(const std::wstring& arguments) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring program = self;
    program = program.substr(0, program.find_last_of(L'\\') + 1) + L"mesavia-folha.exe";
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    TOutputWatch output;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output.WriteEnd();
    startup.hStdError = output.WriteEnd();
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &started))
        throw std::runtime_error("mesavia-folha.exe did not start");
    const vcl::TScopedKernelHandle process(started.hProcess);
    const vcl::TScopedKernelHandle thread(started.hThread);
    output.CloseWriteEnd();

    TProgramRun run;
    const double start = SecondsNow();
    double lastClose = 0;
    HWND closing = nullptr;
    double shownAt = 0;
    while (WaitForSingleObject(process.Get(), 1) == WAIT_TIMEOUT) {
        const double now = SecondsNow();
        if (now - start > kProgramTimeoutSeconds) {
            TerminateProcess(process.Get(), 99);
            throw std::runtime_error("mesavia-folha.exe did not end");
        }
        if (closing != nullptr) {
            if (!IsWindow(closing) || !IsWindowVisible(closing)) {
                lastClose = now;
                closing = nullptr;
                ++run.windowsClosed;
            }
            continue;
        }
        const TShownWindow shown = ShownWindowOf(started.dwProcessId);
        if (shown.window == nullptr) {
            shownAt = 0;
            continue;
        }
        if (!shown.box && shownAt == 0) {
            shownAt = now;
            continue;
        }
        if (!shown.box && now - shownAt < 1)
            continue;
        run.secondsToLastShown = now - start;
        PROCESS_MEMORY_COUNTERS memory{};
        memory.cb = sizeof memory;
        if (GetProcessMemoryInfo(process.Get(), &memory, sizeof memory))
            run.peakWorkingSetMb = static_cast<double>(memory.PeakWorkingSetSize) / 1048576.0;
        if (shown.box)
            PostMessageW(shown.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(shown.window, IDOK)));
        else
            PostMessageW(shown.window, WM_CLOSE, 0, 0);
        closing = shown.window;
    }
    const double ended = SecondsNow();
    GetExitCodeProcess(process.Get(), &run.exitCode);
    if (run.windowsClosed > 0) {
        run.secondsAfterLastClose = ended - lastClose;
        const double closed = output.ClosedAt();
        run.outputAfterLastClose = closed > 0 ? closed - lastClose : kProgramTimeoutSeconds;
    }
    return run;
}

std::wstring Quoted(const std::string& folder) {
    return L"\"" + vcl::Utf8ToWide(folder) + L"\"";
}

// The process's end after its last box (the command line, "--marcas=sim":
// no window) or after its window (a folder alone opens it), 20 times.
void BM_ProgramEnd(benchmark::State& state) {
    RunGuarded(state, [&] {
        const bool window = state.range(0) != 0;
        const TBatchImages& images = BatchImages(kProgramRunCards);
        const std::wstring arguments =
            window ? Quoted(images.Folder()) : L"--marcas=sim " + Quoted(images.Folder());
        double longest = 0;
        double longestOutput = 0;
        double total = 0;
        double shown = 0;
        int windows = 0;
        for (auto _ : state) {
            const TProgramRun run = RunProgram(arguments);
            if (run.exitCode != kFolhaPronta || run.secondsAfterLastClose < 0)
                throw std::runtime_error("mesavia-folha.exe failed or showed nothing");
            longest = std::max(longest, run.secondsAfterLastClose);
            longestOutput = std::max(longestOutput, run.outputAfterLastClose);
            total += run.secondsAfterLastClose;
            shown += run.secondsToLastShown;
            windows += run.windowsClosed;
        }
        state.counters["longest_end_s"] = longest;
        state.counters["longest_output_end_s"] = longestOutput;
        const auto runs = static_cast<double>(state.iterations());
        state.counters["mean_end_s"] = total / runs;
        state.counters["last_shown_s"] = shown / runs;
        state.counters["windows_closed"] = windows / runs;
    });
}
BENCHMARK(BM_ProgramEnd)
    ->ArgName("window")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kProgramRuns)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The program's peak working set over a sheet of 100 cards (what the process
// takes whatever the folder: its libraries, Wine's) and of 10,000.
void BM_ProgramMemory(benchmark::State& state) {
    RunGuarded(state, [&] {
        const TBatchImages& images = BatchImages(static_cast<int>(state.range(0)));
        double peak = 0;
        for (auto _ : state) {
            const TProgramRun run = RunProgram(L"--marcas=sim " + Quoted(images.Folder()));
            if (run.exitCode != kFolhaPronta)
                throw std::runtime_error("mesavia-folha.exe failed");
            peak = std::max(peak, run.peakWorkingSetMb);
        }
        state.counters["peak_ws_MB"] = peak;
    });
}
BENCHMARK(BM_ProgramMemory)
    ->ArgName("cards")
    ->Arg(100)
    ->Arg(10000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---------------------------------------------------------------- report

bool OneCore() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    return GetProcessAffinityMask(GetCurrentProcess(), &process, &system) &&
           (process & (process - 1)) == 0;
}

class TSheetGoals : public TGoalReporter {
protected:
    void PrintGoals() const override {
        for (const int cards : kCardCounts) {
            const std::string name = Name("BM_SheetAgainstBareRead", cards, 3);
            std::printf("%d cards: bare read %.3f ms a card, sheet %.3f ms a card, %.0f bytes a "
                        "card\n",
                        cards, Value(name, "bare_ms_per_card"), Value(name, "sheet_ms_per_card"),
                        Value(name, "bytes_per_card"));
        }
        PrintRatio("sheet of 10000 / bare read of its images",
                   Value(Name("BM_SheetAgainstBareRead", 10000, 3), "sheet_per_bare"), 2.5);
        PrintRatio("sheet of 1000 / bare read of its images",
                   Value(Name("BM_SheetAgainstBareRead", 1000, 3), "sheet_per_bare"), 3);
        PrintRatio("sheet of 100 / bare read of its images",
                   Value(Name("BM_SheetAgainstBareRead", 100, 3), "sheet_per_bare"), 0);
        for (const int cards : {1000, 10000}) {
            const std::string name = Name("BM_StepsAgainstBareRead", cards, 3);
            PrintRatio("writing the PDF per card / bare read per card, " + std::to_string(cards) +
                           " cards",
                       Value(name, "pdf_per_bare"), 0.7);
            PrintRatio("reading the images / bare read, " + std::to_string(cards) + " cards",
                       Value(name, "read_per_bare"), 1.2);
        }
        // Run on one core (taskset), the check reads on one thread.
        const bool oneCore = OneCore();
        PrintRatio(std::string("the check / the rest of the sheet, 1000 cards, ") +
                       (oneCore ? "one core" : "all cores"),
                   Value(Name("BM_SheetWithAndWithoutCheck", 1000, 5), "check_per_sheet"),
                   oneCore ? 0.25 : 0.15);
        PrintRatio("PDF of 1000 cards with a logo / without one",
                   Value(Name("BM_PdfWithLogo", 1000, 3), "logo_per_sheet"), 1.2);
        PrintRatio("memory of the program at 100 cards, MB (peak working set)",
                   Value("BM_ProgramMemory/cards:100/iterations:1/real_time", "peak_ws_MB"), 0);
        PrintRatio("memory of the program at 10000 cards, MB (peak working set)",
                   Value("BM_ProgramMemory/cards:10000/iterations:1/real_time", "peak_ws_MB"), 40);
        PrintRatio("the program's end after its last box, longest of 20, s",
                   Value("BM_ProgramEnd/window:0/iterations:20/real_time", "longest_end_s"), 0.3);
        PrintRatio("the program's end after its window closed, longest of 20, s",
                   Value("BM_ProgramEnd/window:1/iterations:20/real_time", "longest_end_s"), 0.3);
        PrintRatio("its output's end after its last box, longest of 20, s",
                   Value("BM_ProgramEnd/window:0/iterations:20/real_time", "longest_output_end_s"),
                   0.3);
        PrintRatio("its output's end after its window closed, longest of 20, s",
                   Value("BM_ProgramEnd/window:1/iterations:20/real_time", "longest_output_end_s"),
                   0.3);
        // No more bytes than before the speed work, at each count.
        for (const auto& [cards, before] : kBytesBefore)
            PrintRatio("bytes per card at " + std::to_string(cards) + " cards",
                       Value(Name("BM_SheetAgainstBareRead", cards, 3), "bytes_per_card"), before);
    }

private:
    // Measured on the program as it stood before (default free sheet of A4,
    // the cards' title, highlight and caption).
    static constexpr std::pair<int, double> kBytesBefore[] = {
        {100, 2024.5}, {1000, 515.6}, {10000, 385.6}};
};

} // namespace
} // namespace bench

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::TSheetGoals reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
