// What a sheet of 1000 cards costs beside the batch that wrote its 1000
// images, both measured in one run on the same machine: each iteration writes
// a batch of 1000 images with the batch's own code (GerarLote, without the
// window's preview and repaint, so the batch's side is its cheapest) and then
// makes the sheet of that folder, the whole program's job from listing the
// folder to the final box. The counters give each side in seconds, their
// ratio and the PDF's bytes per card. Then the sheet's steps apart: reading
// the images into their grids, checking every card (the decoder's reading,
// the batch's code of its address encoded again and compared module for
// module), and writing the PDF; and what the check adds to the sheet of 1000
// cards.
#include "bench/BenchSupport.h"

#include "app/Limpeza.h"
#include "app/Lote.h"
#include "atendimento/Atendimento.h"
#include "folha/ConferenciaDosCartoes.h"
#include "folha/Folha.h"
#include "folha/GradeDeModulos.h"
#include "folha/LayoutDaFolha.h"
#include "folha/LogotipoDaFolha.h"
#include "folha/PdfDaFolha.h"
#include "tests/support/Files.h"
#include "tests/support/ImageFiles.h"
#include "tests/support/TInMemoryWindow.h"
#include "tests/support/TRecordingMessageBoxes.h"
#include "vcl/core/BmpFormat.h"
#include "vcl/core/Classes.h"
#include "vcl/core/SysUtils.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <windows.h>

namespace {

using bench::SecondsNow;

constexpr int kCards = 1000;

std::int64_t FileSize(const std::string& fileName) {
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!GetFileAttributesExA(fileName.c_str(), GetFileExInfoStandard, &attributes))
        return 0;
    return static_cast<std::int64_t>(attributes.nFileSizeHigh) << 32 | attributes.nFileSizeLow;
}

void BM_SheetVsBatch(benchmark::State& state) {
    const testing_files::TTempFolder programFolder("folha_bench");
    TInMemoryWindow host(programFolder.Path());
    double batchSeconds = 0;
    double sheetSeconds = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const double start = SecondsNow();
        host.RunBatch(1, 1, kCards);
        const double middle = SecondsNow();
        TRecordingMessageBoxes boxes;
        const TTrocaDoAbridorDoShell noViewer([](HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT) {
            return reinterpret_cast<HINSTANCE>(33); // above 32: opened
        });
        if (ExecutarFolha({}, programFolder.Path()) != kFolhaPronta) {
            state.SkipWithError(boxes.boxes.empty() ? "the sheet failed"
                                                    : boxes.boxes.back().text.c_str());
            break;
        }
        batchSeconds += middle - start;
        sheetSeconds += SecondsNow() - middle;
        bytes = FileSize(programFolder.Path() + "QRCodes.pdf");
        ApagarPasta(programFolder.Path() + "QRCodes");
    }
    using benchmark::Counter;
    state.counters["lote_s"] = Counter(batchSeconds, Counter::kAvgIterations);
    state.counters["folha_s"] = Counter(sheetSeconds, Counter::kAvgIterations);
    state.counters["folha_por_lote"] = sheetSeconds / batchSeconds;
    state.counters["bytes_por_cartao"] = static_cast<double>(bytes) / kCards;
}
BENCHMARK(BM_SheetVsBatch)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The folder of 1000 images, written once for the benchmarks below.
class TBatchFolder : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        if (!programFolder_) {
            programFolder_ = std::make_unique<testing_files::TTempFolder>("folha_bench");
            TInMemoryWindow host(programFolder_->Path());
            host.RunBatch(1, 1, kCards);
            for (int n = 1; n <= kCards; ++n)
                imageFiles_.push_back(programFolder_->Path() + "QRCodes\\" +
                                      NomeDoAtendimento(host.dominio, 1, n));
        }
    }

protected:
    static std::vector<TCartao> ReadCards() {
        std::vector<TCartao> cards;
        for (const std::string& imageFile : imageFiles_) {
            vcl::TFileStream stream(imageFile, vcl::TFileMode::fmOpenRead);
            cards.push_back({*LerNomeDoAtendimento(vcl::ExtractFileName(imageFile)),
                             LerGradeDeModulos(vcl::ReadBmp(stream)),
                             vcl::ExtractFileName(imageFile),
                             {}});
        }
        return cards;
    }

    // Every card read back and checked, as the sheet does before anything is
    // written.
    static void CheckCards(std::vector<TCartao>& cards) {
        ConferirCartoes(programFolder_->Path() + "QRCodes", cards);
    }

    static inline std::unique_ptr<testing_files::TTempFolder> programFolder_;
    static inline std::vector<std::string> imageFiles_;
};

BENCHMARK_DEFINE_F(TBatchFolder, LerImagens)(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadCards());
}
BENCHMARK_REGISTER_F(TBatchFolder, LerImagens)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_DEFINE_F(TBatchFolder, ConferirCartoes)(benchmark::State& state) {
    std::vector<TCartao> cards = ReadCards();
    double seconds = 0;
    for (auto _ : state) {
        const double start = SecondsNow();
        CheckCards(cards);
        seconds += SecondsNow() - start;
    }
    state.counters["ms_por_cartao"] =
        seconds * 1000 / (static_cast<double>(state.iterations()) * kCards);
}
BENCHMARK_REGISTER_F(TBatchFolder, ConferirCartoes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole sheet program's job on the folder of 1000 images, and in the
// same iteration the check of its cards alone: the sheet without the check is
// the difference, and conferencia_por_folha what the check adds to it (goals:
// at most 0.15 with four reading threads, at most 0.25 on one core).
BENCHMARK_DEFINE_F(TBatchFolder, FolhaComEsemConferencia)(benchmark::State& state) {
    double sheetSeconds = 0;
    double checkSeconds = 0;
    for (auto _ : state) {
        TRecordingMessageBoxes boxes;
        const TTrocaDoAbridorDoShell noViewer([](HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT) {
            return reinterpret_cast<HINSTANCE>(33); // above 32: opened
        });
        const double start = SecondsNow();
        if (ExecutarFolha({}, programFolder_->Path()) != kFolhaPronta) {
            state.SkipWithError(boxes.boxes.empty() ? "the sheet failed"
                                                    : boxes.boxes.back().text.c_str());
            break;
        }
        const double middle = SecondsNow();
        std::vector<TCartao> cards = ReadCards();
        const double cardsRead = SecondsNow();
        CheckCards(cards);
        sheetSeconds += middle - start;
        checkSeconds += SecondsNow() - cardsRead;
    }
    using benchmark::Counter;
    state.counters["folha_s"] = Counter(sheetSeconds, Counter::kAvgIterations);
    state.counters["conferencia_s"] = Counter(checkSeconds, Counter::kAvgIterations);
    state.counters["conferencia_por_folha"] = checkSeconds / (sheetSeconds - checkSeconds);
}
BENCHMARK_REGISTER_F(TBatchFolder, FolhaComEsemConferencia)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_DEFINE_F(TBatchFolder, EscreverPdf)(benchmark::State& state) {
    const std::vector<TCartao> cards = ReadCards();
    const TLayoutDaFolha layout(TOpcoesDaFolha{}, cards);
    for (auto _ : state)
        benchmark::DoNotOptimize(PdfDaFolha(cards, layout, "QRCodes"));
}
BENCHMARK_REGISTER_F(TBatchFolder, EscreverPdf)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The same sheet with a logo of 600 x 400 pixels on every card, against it
// without one, in one run: the logo is one image of the document.
BENCHMARK_DEFINE_F(TBatchFolder, PdfComLogotipo)(benchmark::State& state) {
    const std::vector<TCartao> cards = ReadCards();
    const testing_files::TTempFolder folder("bench-logo");
    WriteImageFile(folder.File("logo.png"), 600, 400, TImageFormat::Png);
    TOpcoesDaFolha options;
    options.logo = folder.File("logo.png");
    const TLayoutDaFolha plain(TOpcoesDaFolha{}, cards);
    double plainSeconds = 0, logoSeconds = 0;
    for (auto _ : state) {
        const double start = SecondsNow();
        benchmark::DoNotOptimize(PdfDaFolha(cards, plain, "QRCodes"));
        const double between = SecondsNow();
        // Reading the logo belongs to the sheet that has one.
        const TLayoutDaFolha withLogo(options, cards, LogotipoDasOpcoes(options));
        benchmark::DoNotOptimize(PdfDaFolha(cards, withLogo, "QRCodes"));
        plainSeconds += between - start;
        logoSeconds += SecondsNow() - between;
    }
    state.counters["logotipo_por_folha"] = logoSeconds / plainSeconds;
}
BENCHMARK_REGISTER_F(TBatchFolder, PdfComLogotipo)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
