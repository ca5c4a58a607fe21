// What the benchmarks share: the window's values, the bare library encoding
// and the plain save that a batch image is measured against, and a symbol
// object with the display control's preview.
#pragma once

#include "app/Lote.h"
#include "tests/support/Files.h"
#include "tests/support/TRecordingMessageBoxes.h"
#include "tests/support/TRecordingShellOpener.h"
#include "tests/support/WindowSymbolSettings.h"
#include "vcl/core/Classes.h"
#include "vcl/core/Dialogs.h"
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

using testing_files::TTempFolder;

// The benchmarks take attendance numbers 1 to 1000 in turn, as a batch of
// 1000 does, so the URLs and file names have the same lengths everywhere.
inline constexpr int kAtendimentos = 1000;
inline const std::string kDominio = "www.example.com";
inline const std::string kPorta = "8682";
inline constexpr std::int32_t kUnidade = 1;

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
std::string BareFileName(const std::string& folder, int atendimento);
// One bare image: the library encoding of n's URL and the plain save of
// that many bytes as n's bare file.
void BareImage(zint_symbol& symbol, const std::vector<std::uint8_t>& bytes,
               const std::string& folder, int atendimento);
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
// default fields and the range given; memTexto's change event runs
// AtualizarCodigo as in the window, and message processing samples memory.
class TBenchHost : public TJanelaDoLote, public TJanelaDoCodigo {
public:
    TBenchHost(TZintBarcode& barcode, std::string programFolder, std::int32_t ultimo);

    std::int32_t Unidade() override { return kUnidade; }
    std::int32_t AtIni() override { return 1; }
    std::int32_t AtFim() override { return ultimo_; }
    std::int32_t QtdMax() override { return ultimo_; }
    std::string Dominio() override { return kDominio; }
    std::string Porta() override { return kPorta; }
    int IndiceDoTipo() override { return 1; }
    std::string MemTexto() override { return memTexto_; }
    void DefinirMemTexto(const std::string& text) override;
    void FocarMemTexto() override {}
    void AtualizarCodigo() override { ::AtualizarCodigo(*this); }
    void Repaint() override {}
    void Refresh() override {}
    void ProcessMessages() override { watch_.Sample(); }
    TZintBarcode& Barcode() override { return barcode_; }
    std::string PastaDoPrograma() override { return programFolder_; }

    const TMemoryWatch& Watch() const { return watch_; }

private:
    TZintBarcode& barcode_;
    std::string programFolder_;
    std::int32_t ultimo_;
    TMemoryWatch watch_;
    std::string memTexto_;
};

// One image as the batch makes it (GerarImagem), on a host without windows,
// into the output folder of a run.
void BatchImage(TBenchHost& host, TBitmap& image, vcl::TWholeFileFolder& saida, int atendimento);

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

// The benchmarks through the real main window (window_bench.cpp), registered
// after all others so that they run last.
void RegisterWindowBenchmarks();

} // namespace bench
