// The window's preview: the first page of the sheet drawn with GDI into a
// bitmap, by the same walk of the layout as the PDF (DesenharPagina), scaled
// to fit the preview's area. The texts are drawn in the fonts the PDF
// embeds, loaded from the program's own bytes.
#pragma once

#include "folha/Cartao.h"
#include "folha/LayoutDaFolha.h"
#include "folha/LegendaNoGdi.h"
#include "folha/ModelosDaFolha.h"
#include "folha/PintorDaFolha.h"
#include "vcl/core/Graphics.h"
#include "vcl/core/ScopedHandles.h"

#include <vector>

#include <windows.h>

// Draws in millimetres from the page's top-left corner onto a device
// context, at `escala` pixels a millimetre from the pixel `origem`.
class TPintorGdi final : public TPintorDaFolha {
public:
    TPintorGdi(HDC dc, double escala, POINT origem) : dc_(dc), escala_(escala), origem_(origem) {}
    TPintorGdi(const TPintorGdi&) = delete;
    TPintorGdi& operator=(const TPintorGdi&) = delete;

    // At least one pixel wide and high.
    void Retangulo(const TRetanguloMm& retangulo) override;
    void Linha(const TSegmentoMm& segmento, double espessuraMm) override;
    void Texto(const TTextoNaPagina& texto) override;
    // Composited on white, stretched over its place.
    void Imagem(const TLogotipo& logotipo, const TRetanguloMm& onde, bool girado) override;
    // One pixel a module, stretched over the code's place in one call.
    void Simbolo(const TGradeDeModulos& grade, const TRetanguloMm& codigo) override;
    // A rectangle's one-pixel outline in that colour (what the preview shows
    // besides the ink).
    void Contorno(const TRetanguloMm& retangulo, COLORREF cor);

private:
    int X(double mm) const;
    int Y(double mm) const;

    HDC dc_;
    double escala_;
    POINT origem_;
    TLegendaNoGdi legenda_;
    vcl::TBitmap modulos_; // one pixel a module of the code being drawn
};

// How large the preview draws the page: as large as fits, or at 100 % or
// 200 % of its size on the screen (the screen's own pixels an inch).
enum class TZoomDaPrevia { PaginaInteira, Cem, Duzentos };

// What the preview shows: which page, how large, and at a zoom the page's
// pixel that stands at the area's top-left corner (clamped to the page).
struct TVistaDaPrevia {
    int pagina = 0; // from 0
    TZoomDaPrevia zoom = TZoomDaPrevia::PaginaInteira;
    POINT rolagem{0, 0};
};

class TPreviaDaFolha {
public:
    // Draws that page of these cards' sheet into an image of that size: the
    // page white on grey, a label sheet's labels outlined in light grey; the
    // whole page centred, or the part of it the view's zoom and scrolling
    // show. The view's scrolling is clamped to the page.
    void Desenhar(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes, int largura,
                  int altura, TVistaDaPrevia vista = {});
    // The area's grey only (no layout to show).
    void Limpar(int largura, int altura);

    vcl::TBitmap& Imagem() { return imagem_; }
    // The scrolling the last drawing used, clamped to its page.
    POINT Rolagem() const { return rolagem_; }

    // Pixels a millimetre at that zoom, for a page drawn in an area of that
    // size.
    static double Escala(const TLayoutDaFolha& layout, TZoomDaPrevia zoom, int largura, int altura);

private:
    void Dimensionar(int largura, int altura);
    static int Origem(int area, int pagina, LONG& rolagem);
    static void DesenharEtiquetas(const TModeloDaFolha& modelo, TPintorGdi& pintor);

    vcl::TBitmap imagem_;
    POINT rolagem_{0, 0};
};
