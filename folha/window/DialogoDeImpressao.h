// The system's print dialog (PrintDlgExW: printer, copies, pages), owned by
// the sheet's window: what the operator chose, with the chosen printer's
// device context set to the sheet's paper.
#pragma once

#include "folha/ImpressaoDaFolha.h"
#include "folha/ModelosDaFolha.h"
#include "vcl/core/ScopedOverride.h"

#include <functional>
#include <optional>
#include <string>

#include <windows.h>

struct TImpressoraEscolhida {
    std::string nome;
    TDcDaImpressora dc;
    TPaginasDaImpressao paginas;
};

using TDialogoDeImpressao =
    std::function<std::optional<TImpressoraEscolhida>(HWND dono, TPagina pagina, int paginas)>;

// Shows the dialog over its owner for a sheet of that paper and that many
// pages; nothing when the operator cancels; EFolhaNaoImpressa when the
// dialog or the printer fails.
std::optional<TImpressoraEscolhida> EscolherImpressora(HWND dono, TPagina pagina, int paginas);

// Replaces the dialog for as long as the guard lives (tests).
class TTrocaDoDialogoDeImpressao : public vcl::TScopedOverride<TDialogoDeImpressao> {
public:
    explicit TTrocaDoDialogoDeImpressao(TDialogoDeImpressao dialogo);
};
