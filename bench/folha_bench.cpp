// What a sheet of 1000 cards costs beside the batch that wrote its 1000
// images, both measured in one run on the same machine: each iteration writes
// a batch of 1000 images with the batch's own code (GerarLote, without the
// window's preview and repaint, so the batch's side is its cheapest) and then
// makes the sheet of that folder, the whole program's job from listing the
// folder to the final box. The counters give each side in seconds, their
// ratio and the PDF's bytes per card. Then the sheet's steps apart: reading
// the images into their grids, checking every card with the decoder, and
// writing the PDF; and what the check adds to the sheet of 1000 cards.
#include "app/Limpeza.h"
#include "app/Lote.h"
#include "app/NomeDoAtendimento.h"
#include "folha/ConferenciaDosCartoes.h"
#include "folha/Folha.h"
#include "folha/GradeDeModulos.h"
#include "folha/LayoutDaFolha.h"
#include "folha/PdfDaFolha.h"
#include "tests/support/Files.h"
#include "tests/support/TLoteDeTeste.h"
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

constexpr int kCartoes = 1000;

double SegundosAgora() {
    LARGE_INTEGER agora, frequencia;
    QueryPerformanceCounter(&agora);
    QueryPerformanceFrequency(&frequencia);
    return static_cast<double>(agora.QuadPart) / static_cast<double>(frequencia.QuadPart);
}

std::int64_t TamanhoDoArquivo(const std::string& arquivo) {
    WIN32_FILE_ATTRIBUTE_DATA dados{};
    if (!GetFileAttributesExA(arquivo.c_str(), GetFileExInfoStandard, &dados))
        return 0;
    return static_cast<std::int64_t>(dados.nFileSizeHigh) << 32 | dados.nFileSizeLow;
}

void BM_FolhaContraLote(benchmark::State& state) {
    const testing_files::TTempFolder programa("folha_bench");
    TLoteDeTeste lote(programa.Path());
    double segundosDoLote = 0;
    double segundosDaFolha = 0;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const double inicio = SegundosAgora();
        lote.Gerar(1, 1, kCartoes);
        const double meio = SegundosAgora();
        TRecordingMessageBoxes caixas;
        const TTrocaDoAbridorDoShell semVisualizador(
            [](HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT) {
                return reinterpret_cast<HINSTANCE>(33); // above 32: opened
            });
        if (ExecutarFolha({}, programa.Path()) != kFolhaPronta) {
            state.SkipWithError(caixas.boxes.empty() ? "the sheet failed"
                                                     : caixas.boxes.back().text.c_str());
            break;
        }
        segundosDoLote += meio - inicio;
        segundosDaFolha += SegundosAgora() - meio;
        bytes = TamanhoDoArquivo(programa.Path() + "QRCodes.pdf");
        ApagarPasta(programa.Path() + "QRCodes");
    }
    using benchmark::Counter;
    state.counters["lote_s"] = Counter(segundosDoLote, Counter::kAvgIterations);
    state.counters["folha_s"] = Counter(segundosDaFolha, Counter::kAvgIterations);
    state.counters["folha_por_lote"] = segundosDaFolha / segundosDoLote;
    state.counters["bytes_por_cartao"] = static_cast<double>(bytes) / kCartoes;
}
BENCHMARK(BM_FolhaContraLote)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The folder of 1000 images, written once for the benchmarks below.
class TFolhaPronta : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        if (!programa_) {
            programa_ = std::make_unique<testing_files::TTempFolder>("folha_bench");
            TLoteDeTeste lote(programa_->Path());
            lote.Gerar(1, 1, kCartoes);
            for (int n = 1; n <= kCartoes; ++n)
                arquivos_.push_back(programa_->Path() + "QRCodes\\" +
                                    NomeDoAtendimento(lote.dominio, 1, n));
        }
    }

protected:
    static std::vector<TCartao> LerCartoes() {
        std::vector<TCartao> cartoes;
        for (const std::string& arquivo : arquivos_) {
            vcl::TFileStream stream(arquivo, vcl::TFileMode::fmOpenRead);
            cartoes.push_back({*LerNomeDoAtendimento(vcl::ExtractFileName(arquivo)),
                               LerGradeDeModulos(vcl::ReadBmp(stream)),
                               vcl::ExtractFileName(arquivo),
                               {}});
        }
        return cartoes;
    }

    // Every card read back and checked, as the sheet does before anything is
    // written.
    static void Conferir(std::vector<TCartao>& cartoes) {
        ConferirCartoes(programa_->Path() + "QRCodes", cartoes);
    }

    static inline std::unique_ptr<testing_files::TTempFolder> programa_;
    static inline std::vector<std::string> arquivos_;
};

BENCHMARK_DEFINE_F(TFolhaPronta, LerImagens)(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LerCartoes());
}
BENCHMARK_REGISTER_F(TFolhaPronta, LerImagens)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_DEFINE_F(TFolhaPronta, ConferirCartoes)(benchmark::State& state) {
    std::vector<TCartao> cartoes = LerCartoes();
    double segundos = 0;
    for (auto _ : state) {
        const double inicio = SegundosAgora();
        Conferir(cartoes);
        segundos += SegundosAgora() - inicio;
    }
    state.counters["ms_por_cartao"] =
        segundos * 1000 / (static_cast<double>(state.iterations()) * kCartoes);
}
BENCHMARK_REGISTER_F(TFolhaPronta, ConferirCartoes)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole sheet program's job on the folder of 1000 images, and in the
// same iteration the check of its cards alone: the sheet without the check is
// the difference, and conferencia_por_folha what the check adds to it (goal:
// at most 0.25).
BENCHMARK_DEFINE_F(TFolhaPronta, FolhaComEsemConferencia)(benchmark::State& state) {
    double segundosDaFolha = 0;
    double segundosDaConferencia = 0;
    for (auto _ : state) {
        TRecordingMessageBoxes caixas;
        const TTrocaDoAbridorDoShell semVisualizador(
            [](HWND, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, INT) {
                return reinterpret_cast<HINSTANCE>(33); // above 32: opened
            });
        const double inicio = SegundosAgora();
        if (ExecutarFolha({}, programa_->Path()) != kFolhaPronta) {
            state.SkipWithError(caixas.boxes.empty() ? "the sheet failed"
                                                     : caixas.boxes.back().text.c_str());
            break;
        }
        const double meio = SegundosAgora();
        std::vector<TCartao> cartoes = LerCartoes();
        const double lidos = SegundosAgora();
        Conferir(cartoes);
        segundosDaFolha += meio - inicio;
        segundosDaConferencia += SegundosAgora() - lidos;
    }
    using benchmark::Counter;
    state.counters["folha_s"] = Counter(segundosDaFolha, Counter::kAvgIterations);
    state.counters["conferencia_s"] = Counter(segundosDaConferencia, Counter::kAvgIterations);
    state.counters["conferencia_por_folha"] =
        segundosDaConferencia / (segundosDaFolha - segundosDaConferencia);
}
BENCHMARK_REGISTER_F(TFolhaPronta, FolhaComEsemConferencia)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_DEFINE_F(TFolhaPronta, EscreverPdf)(benchmark::State& state) {
    const std::vector<TCartao> cartoes = LerCartoes();
    const TLayoutDaFolha layout{TOpcoesDaFolha{}};
    for (auto _ : state)
        benchmark::DoNotOptimize(PdfDaFolha(cartoes, layout, "QRCodes"));
}
BENCHMARK_REGISTER_F(TFolhaPronta, EscreverPdf)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
