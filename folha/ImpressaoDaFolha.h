// The sheet printed by the program itself, through GDI and the system's
// spooler, at the printer's own resolution: one millimetre of the sheet is
// one millimetre of paper from the paper's physical edge, never scaled to
// fit. The page walk is the PDF's and the preview's (DesenharPagina); the
// paper is the sheet's, asked of the driver; a printer whose paper or
// unprintable margin does not suit the sheet is told before anything is
// printed. GDI printing needs no window: the window's print dialog only
// chooses the printer and hands over its device context.
#pragma once

#include "folha/Cartao.h"
#include "folha/LayoutDaFolha.h"
#include "folha/LegendaNoGdi.h"
#include "folha/PintorDaFolha.h"
#include "vcl/core/ScopedHandles.h"
#include "vcl/core/ScopedOverride.h"
#include "vcl/core/SysUtils.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

// A printer that could not be reached, or a job it did not take; the message
// is the box's text.
VCL_DECLARE_EXCEPTION(EFolhaNaoImpressa, vcl::Exception);

// The names of the printers there are (UTF-8), as the system lists them;
// EFolhaNaoImpressa, with the system's reason, when it cannot list them.
std::vector<std::string> Impressoras();

// The call that lists the printers: EnumPrintersW's own signature.
using TListadorDeImpressoras =
    std::function<BOOL(DWORD tipos, LPWSTR servidor, DWORD nivel, LPBYTE lista, DWORD tamanho,
                       LPDWORD necessarios, LPDWORD quantas)>;

// Replaces that call for as long as the guard lives (tests).
class TTrocaDoListadorDeImpressoras : public vcl::TScopedOverride<TListadorDeImpressoras> {
public:
    explicit TTrocaDoListadorDeImpressoras(TListadorDeImpressoras listador);
};
// The default printer's name; nothing when there is none.
std::optional<std::string> ImpressoraPadrao();

using TDcDaImpressora = vcl::TScopedHandle<HDC, DeleteDC>;

// The sheet's page (A4 or Letter) asked of the driver in a printer's settings.
void PapelDaFolhaNoDevmode(DEVMODEW& devmode, TPagina pagina);
// A device context of that printer with the sheet's paper in its settings.
TDcDaImpressora AbrirImpressora(const std::string& nome, TPagina pagina);

// The paper of a printer's device context as its driver measures it, in
// millimetres, and the part of it the printer can put ink on, from the
// paper's top-left edge.
struct TPapelDaImpressora {
    double larguraMm = 0, alturaMm = 0;
    TRetanguloMm impressao;
};
TPapelDaImpressora PapelDaImpressora(HDC dc);

// What every page of the sheet puts ink on, from the page's top-left corner
// (the codes, the captions' boxes, the cut marks); nothing for no ink.
std::optional<TRetanguloMm> TintaDaFolha(const TLayoutDaFolha& layout,
                                         const std::vector<TCartao>& cartoes);

// Why the sheet cannot be printed on that printer's paper (another size, or
// an unprintable margin that reaches ink), in the words of the box; nothing
// when it can.
std::optional<std::string> RecusaDaImpressora(const TLayoutDaFolha& layout,
                                              const std::vector<TCartao>& cartoes,
                                              const TPapelDaImpressora& papel,
                                              const std::string& impressora);

// Draws in millimetres from the paper's top-left edge on a printer's page,
// at its resolution, its physical offset taken away (device pixel = mm ×
// dpi / 25.4 − offset); codes as filled rectangles.
class TPintorDaImpressora final : public TPintorDaFolha {
public:
    explicit TPintorDaImpressora(HDC dc);
    TPintorDaImpressora(const TPintorDaImpressora&) = delete;
    TPintorDaImpressora& operator=(const TPintorDaImpressora&) = delete;

    void Retangulo(const TRetanguloMm& retangulo) override;
    void Linha(const TSegmentoMm& segmento, double espessuraMm) override;
    void Texto(const TTextoNaPagina& texto) override;
    void Imagem(const TLogotipo& logotipo, const TRetanguloMm& onde, bool girado) override;

private:
    int X(double mm) const;
    int Y(double mm) const;

    HDC dc_;
    double pixelsPorMmX_, pixelsPorMmY_;
    int deslocamentoX_, deslocamentoY_;
    TLegendaNoGdi legenda_;
};

// What of the sheet a job prints: pages from 0, inclusive, each copy whole.
struct TPaginasDaImpressao {
    int primeira = 0;
    int ultima = 0;
    int copias = 1;
};

// The sheet's pages sent as one job named `titulo` to the printer of that
// device context; EFolhaNaoImpressa when the spooler refuses a step (the job
// is then cancelled).
void ImprimirFolha(HDC dc, const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes,
                   const std::string& titulo, const TPaginasDaImpressao& paginas,
                   const std::string& impressora);
