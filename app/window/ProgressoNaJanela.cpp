/*
 * Drives the taskbar button and the busy pointer through a run: Iniciar opens the button and turns
 * the pointer on, Avancar passes on the values the throttle lets through, and Encerrar undoes
 * both. A non-null botao_ marks a run in progress.
 */
#include "app/window/ProgressoNaJanela.h"

#include "vcl/window/BusyPointer.h"

#include <utility>

namespace {

// A negative count becomes 0; a bare cast would turn -1 into a huge value.
std::uint64_t SemSinal(std::int64_t valor) {
    return valor > 0 ? static_cast<std::uint64_t>(valor) : 0;
}

} // namespace

TProgressoNaJanela::TProgressoNaJanela(HWND janela)
    : TProgressoNaJanela([janela] { return std::make_unique<vcl::TTaskbarProgress>(janela); },
                         GetTickCount64) {}

TProgressoNaJanela::TProgressoNaJanela(TAbrirBotao abrirBotao, vcl::TThrottle::TClock relogio)
    : abrirBotao_(std::move(abrirBotao)), relogio_(std::move(relogio)) {}

void TProgressoNaJanela::Iniciar(std::int64_t total) {
    total_ = total;
    // A new throttle for each run, so the interval counts from this run's start.
    limitador_.emplace(kIntervalo, relogio_);
    // Opened first: a failure to open leaves nothing to finish.
    botao_ = abrirBotao_();
    vcl::SetBusyPointer(true);
    // The first value counts as the throttle's first update.
    limitador_->Due();
    botao_->SetValue(0, SemSinal(total_));
}

void TProgressoNaJanela::Avancar(std::int64_t feitos) {
    // botao_ is tested first, since limitador_ is empty until the first Iniciar.
    if (botao_ && limitador_->Due())
        botao_->SetValue(SemSinal(feitos), SemSinal(total_));
}

void TProgressoNaJanela::Encerrar() noexcept {
    botao_.reset();
    vcl::SetBusyPointer(false);
}
