// The sheet window's preview redrawn after an option changes, at the default
// page (A4, 30 mm codes: a full first page of 4 × 5 cards): each iteration sets
// the code's size to another value, as the operator's typing does (the
// field's change runs the options, the layout, the count and the note), and
// paints the preview before returning. Goal: at most 30 ms a redraw. The
// options' step alone is measured apart, and so is the drawing of the page
// into the preview's bitmap without the window.
#include "folha/window/fmFolha.h"
#include "tests/support/Files.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/TInMemoryWindow.h"
#include "tests/support/TRecordingMessageBoxes.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kCartoes = 20;

// The window shown over a program folder whose QRCodes holds one page of cards.
class TJanelaComLote : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override {
        programa_ = std::make_unique<testing_files::TTempFolder>("previa_bench");
        TInMemoryWindow(programa_->Path()).RunBatch(1, 1, kCartoes);
        application_ = std::make_unique<TTestApplication>();
        janela_ = &vcl::Application->CreateForm<T_fmFolha>();
        janela_->Iniciar(programa_->Path(), std::nullopt);
        janela_->Show();
        PumpFor(200);
    }
    void TearDown(const benchmark::State&) override {
        application_.reset();
        programa_.reset();
    }

protected:
    // Another size each time, so that every change is one.
    void MudarOTamanho(int vez) { janela_->edSimbolo->SetText(vez % 2 == 0 ? "30" : "30,5"); }

    std::unique_ptr<testing_files::TTempFolder> programa_;
    std::unique_ptr<TTestApplication> application_;
    TRecordingMessageBoxes caixas_;
    T_fmFolha* janela_ = nullptr;
};

BENCHMARK_DEFINE_F(TJanelaComLote, RedesenhoAposUmaOpcao)(benchmark::State& state) {
    int vez = 0;
    for (auto _ : state) {
        MudarOTamanho(++vez);
        janela_->pbPrevia->Repaint();
        GdiFlush();
    }
    state.counters["cartoes"] = static_cast<double>(janela_->Cartoes().size());
}
BENCHMARK_REGISTER_F(TJanelaComLote, RedesenhoAposUmaOpcao)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_DEFINE_F(TJanelaComLote, SoAsOpcoes)(benchmark::State& state) {
    int vez = 0;
    for (auto _ : state)
        MudarOTamanho(++vez);
    Pump();
}
BENCHMARK_REGISTER_F(TJanelaComLote, SoAsOpcoes)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_DEFINE_F(TJanelaComLote, SoODesenho)(benchmark::State& state) {
    TPreviaDaFolha previa;
    const TLayoutDaFolha& layout = *janela_->Layout();
    for (auto _ : state) {
        previa.Desenhar(layout, janela_->Cartoes(), janela_->pbPrevia->Width(),
                        janela_->pbPrevia->Height());
        GdiFlush();
    }
}
BENCHMARK_REGISTER_F(TJanelaComLote, SoODesenho)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
