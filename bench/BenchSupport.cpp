#include "bench/BenchSupport.h"

#include "app/Lote.h"
#include "vcl/SysUtils.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace bench {

void RunGuarded(benchmark::State& state, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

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

std::string BareFileName(const std::string& folder, int atendimento) {
    return vcl::Format("%sbare.example.com-8682_U%07dA%07d.bmp", folder.c_str(),
                       static_cast<int>(kUnidade), atendimento);
}

void BareImage(zint_symbol& symbol, const std::vector<std::uint8_t>& bytes,
               const std::string& folder, int atendimento) {
    EncodeBare(symbol, UrlDoAtendimento(kDominio, kPorta, kUnidade, atendimento));
    WriteBare(BareFileName(folder, atendimento), bytes);
}

void BatchImage(TZintBarcode& barcode, TBitmap& image, const std::string& folder, int atendimento) {
    const std::string url = UrlDoAtendimento(kDominio, kPorta, kUnidade, atendimento);
    const std::string fileName = ArquivoDoAtendimento(folder, kDominio, kUnidade, atendimento);
    barcode.SetBarcodeType(TZBType::tBARCODE_QRCODE);
    barcode.SetData(vcl::AnsiToWide(url));
    barcode.RenderToBitmap(image);
    image.SaveToFile(fileName);
}

double SecondsNow() {
    static const double frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return static_cast<double>(value.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / frequency;
}

namespace {

void RemoveEntries(const std::string& folder) {
    WIN32_FIND_DATAA entry;
    const HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE)
        return;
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

} // namespace

void RemoveTree(const std::string& folder) {
    RemoveEntries(folder);
    RemoveDirectoryA(folder.c_str());
}

TTempFolder::TTempFolder(const std::string& name) {
    char temp[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH)
        throw std::runtime_error("GetTempPathA failed");
    path_ = vcl::Format("%s%s-%lu\\", temp, name.c_str(), GetCurrentProcessId());
    RemoveTree(path_);
    if (!CreateDirectoryA(path_.c_str(), nullptr))
        throw std::runtime_error("cannot create " + path_);
}

TTempFolder::~TTempFolder() {
    RemoveTree(path_);
}

void TTempFolder::Clear() {
    RemoveEntries(path_);
}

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

TPreviewedBarcode::TPreviewedBarcode(bool preview) {
    ConfigureLikeTheWindow(barcode_);
    if (preview)
        barcode_.SetOnChange([this](vcl::TPersistent*) { barcode_.RenderToBitmap(preview_); });
}

vcl::TModalResult TNoPresenter::Show(const vcl::TMessageBox& box) {
    if (box.kind == vcl::TMessageBoxKind::ConfirmationBox)
        return vcl::TModalResult::mrNo;
    shown_.push_back(box.text);
    return vcl::TModalResult::mrOk;
}

HINSTANCE OpenNothing(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT) {
    return reinterpret_cast<HINSTANCE>(42);
}

PROCESS_MEMORY_COUNTERS MemoryNow() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        throw std::runtime_error("GetProcessMemoryInfo failed");
    return counters;
}

namespace {

double Kilobytes(SIZE_T after, SIZE_T before) {
    return (static_cast<double>(after) - static_cast<double>(before)) / 1024.0;
}

} // namespace

void SetMemoryCounters(benchmark::State& state, const PROCESS_MEMORY_COUNTERS& before,
                       const PROCESS_MEMORY_COUNTERS& after, SIZE_T largestWorkingSetSeen) {
    state.counters["peak_ws_MB"] = static_cast<double>(after.PeakWorkingSetSize) / 1048576.0;
    state.counters["peak_ws_growth_KB"] =
        Kilobytes(after.PeakWorkingSetSize, before.PeakWorkingSetSize);
    state.counters["ws_growth_KB"] =
        Kilobytes(std::max(largestWorkingSetSeen, after.WorkingSetSize), before.WorkingSetSize);
    state.counters["private_growth_KB"] = Kilobytes(after.PagefileUsage, before.PagefileUsage);
}

} // namespace bench
