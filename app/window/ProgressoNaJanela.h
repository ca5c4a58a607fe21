// What the main window shows while a run makes its images: the busy pointer
// over the program's windows and the run's progress on the window's taskbar
// button, a new value at most every 100 ms. Both end when the run finishes,
// also when it fails.
#pragma once

#include "app/Lote.h"
#include "vcl/core/Throttle.h"
#include "vcl/window/TaskbarProgress.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <windows.h>

class TProgressoNaJanela final : public TProgressoDoLote {
public:
    // Opens the progress of the taskbar button for one run.
    using TAbrirBotao = std::function<std::unique_ptr<vcl::TButtonProgress>()>;

    // The window's own taskbar button, by the system's clock.
    explicit TProgressoNaJanela(HWND janela);
    TProgressoNaJanela(TAbrirBotao abrirBotao, vcl::TThrottle::TClock relogio);

    // The busy pointer on, the button opened with 0 of total.
    void Iniciar(std::int64_t total) override;
    // Done of total on the button, unless a value was shown less than 100 ms
    // ago.
    void Avancar(std::int64_t feitos) override;
    // The progress removed from the button, the busy pointer off.
    void Encerrar() noexcept override;

private:
    static constexpr std::uint64_t kIntervalo = 100; // ms between values on the button

    TAbrirBotao abrirBotao_;
    vcl::TThrottle::TClock relogio_;
    std::int64_t total_ = 0;
    std::optional<vcl::TThrottle> limitador_;
    std::unique_ptr<vcl::TButtonProgress> botao_;
};
