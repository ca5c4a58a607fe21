// What the benchmarks share: the window's values, the bare library encoding
// and file write that a batch image is measured against, temporary folders,
// and a symbol object with the display control's preview.
#pragma once

#include "vcl/Dialogs.h"
#include "zint/uBitMapOverriden.h"
#include "zint/uZintBarcode.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <zint.h>
// After windows.h, which it needs.
#include <psapi.h>

namespace bench {

// The benchmarks take attendance numbers 1 to 1000 in turn, as a batch of
// 1000 does, so the URLs and file names have the same lengths everywhere.
inline constexpr int kAtendimentos = 1000;
inline const std::string kDominio = "www.example.com";
inline const std::string kPorta = "8682";
inline constexpr std::int32_t kUnidade = 1;

// The window's Option3. It reaches QR Code as a chosen mask (pattern 2),
// which spares the library its search for the best mask, so the bare
// encoding takes it too.
inline constexpr int kOption3 = 928;

inline int AtendimentoDaVolta(std::int64_t volta) {
    return 1 + static_cast<int>(volta % kAtendimentos);
}

// Runs a benchmark body; a failure ends the benchmark with its message
// instead of the process.
void RunGuarded(benchmark::State& state, const std::function<void()>& body);

struct SymbolDeleter {
    void operator()(zint_symbol* symbol) const noexcept { ZBarcode_Delete(symbol); }
};
using SymbolPtr = std::unique_ptr<zint_symbol, SymbolDeleter>;

// A bare library record with the window's QR Code settings.
SymbolPtr CreateQrSymbol(int option3);
// ZBarcode_Clear, then ZBarcode_Encode_and_Buffer.
void EncodeBare(zint_symbol& symbol, const std::string& url);
// One CreateFileA (CREATE_ALWAYS), one WriteFile, CloseHandle.
void WriteBare(const std::string& fileName, const std::vector<std::uint8_t>& bytes);
// The size of one batch image file, from a real rendering at the window's
// settings: 54 header bytes and the padded rows.
std::size_t BatchImageFileSize();

// The name of the bare file of attendance number n, as long as the batch's.
std::string BareFileName(const std::string& folder, int atendimento);
// One bare image: the library encoding of n's URL and the write of that
// many bytes to n's bare file.
void BareImage(zint_symbol& symbol, const std::vector<std::uint8_t>& bytes,
               const std::string& folder, int atendimento);
// One image as the batch makes it, without the window's repaint: the URL
// and the file name, the type and the data (each a change of the symbol
// object), the batch's rendering and the file.
void BatchImage(TZintBarcode& barcode, TBitmap& image, const std::string& folder, int atendimento);

// Seconds since an arbitrary start, from the performance counter.
double SecondsNow();

// Deletes a folder (path ending in a separator) with everything in it.
void RemoveTree(const std::string& folder);

// A fresh folder under the system's temporary folder, removed with all it
// holds. The path ends in a separator.
class TTempFolder {
public:
    explicit TTempFolder(const std::string& name);
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return path_; }
    // Empties the folder again.
    void Clear();

private:
    std::string path_;
};

// The symbol settings of the main window's display control.
void ConfigureLikeTheWindow(TZintBarcode& barcode);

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

// Answers the batch's question No and keeps every other box's text.
class TNoPresenter : public vcl::TMessageBoxPresenter {
public:
    vcl::TModalResult Show(const vcl::TMessageBox& box) override;
    const std::vector<std::string>& Shown() const { return shown_; }

private:
    std::vector<std::string> shown_;
};

// Opens no file browser at the end of a batch.
HINSTANCE OpenNothing(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);

PROCESS_MEMORY_COUNTERS MemoryNow();
// The process's memory around a benchmark: the peak working set, how much
// the peak, the largest working set seen and the private bytes grew.
void SetMemoryCounters(benchmark::State& state, const PROCESS_MEMORY_COUNTERS& before,
                       const PROCESS_MEMORY_COUNTERS& after, SIZE_T largestWorkingSetSeen);

// The benchmarks through the real main window (window_bench.cpp), registered
// after all others so that they run last.
void RegisterWindowBenchmarks();

} // namespace bench
