// How far a reading of the batch's folder has come, and a way to stop it:
// the window reads on a thread of its own and shows the progress.
#pragma once

#include "folha/Cartao.h"
#include "vcl/core/SysUtils.h"

#include <functional>
#include <stop_token>
#include <vector>

// A reading stopped before its end; nothing of it is kept.
VCL_DECLARE_EXCEPTION(ELeituraInterrompida, vcl::Exception);

enum class TFaseDaLeitura { Lendo, Conferindo };

struct TAcompanhamentoDaLeitura {
    std::stop_token parar;
    // Called on the reading's threads, after each card; the receiver keeps
    // its own pace.
    std::function<void(TFaseDaLeitura fase, int feitos, int total)> progresso;
    // The first page's cards, read and checked before the others are read,
    // given on the reading's thread: the window draws that page meanwhile.
    std::size_t primeiros = 0;
    std::function<void(const std::vector<TCartao>& cartoes)> primeiraPagina;

    // Tells the card done and raises ELeituraInterrompida once a stop is asked.
    void Avancar(TFaseDaLeitura fase, std::size_t feitos, std::size_t total) const {
        if (parar.stop_requested())
            throw ELeituraInterrompida("A leitura da pasta foi cancelada.");
        if (progresso)
            progresso(fase, static_cast<int>(feitos), static_cast<int>(total));
    }
};
