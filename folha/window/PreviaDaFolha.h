// The window's preview: the first page of the sheet drawn with GDI into a
// bitmap, from the same layout as the PDF, scaled to fit the preview's area.
#pragma once

#include "folha/Folha.h"
#include "folha/LayoutDaFolha.h"
#include "vcl/core/Graphics.h"

#include <map>
#include <memory>
#include <vector>

#include <windows.h>

// Draws in millimetres from the page's top-left corner onto a device
// context, at `escala` pixels a millimetre from the pixel `origem`.
class TPintorGdi {
public:
    TPintorGdi(HDC dc, double escala, POINT origem) : dc_(dc), escala_(escala), origem_(origem) {}
    TPintorGdi(const TPintorGdi&) = delete;
    TPintorGdi& operator=(const TPintorGdi&) = delete;

    // A filled dark rectangle; at least one pixel wide and high.
    void Retangulo(const TRetanguloMm& retangulo);
    // A dark line of that thickness (at least one pixel).
    void Linha(const TSegmentoMm& segmento, double espessuraMm);
    // Text with its baseline starting at x.
    void Texto(const std::string& texto, double xMm, double baseMm, double corpoPt);
    // The dark modules of a code over the printed code's place.
    void Simbolo(const TGradeDeModulos& grade, const TRetanguloMm& codigo);

private:
    int X(double mm) const;
    int Y(double mm) const;
    HFONT Fonte(int alturaPx);

    struct TLiberarFonte {
        void operator()(HFONT fonte) const noexcept { DeleteObject(fonte); }
    };
    HDC dc_;
    double escala_;
    POINT origem_;
    std::map<int, std::unique_ptr<std::remove_pointer_t<HFONT>, TLiberarFonte>> fontes_;
    vcl::TBitmap modulos_; // one pixel a module of the code being drawn
};

class TPreviaDaFolha {
public:
    // Draws the first page of these cards' sheet into an image of that
    // size: the page white on grey, centred, as large as fits.
    void Desenhar(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes, bool marcas,
                  int largura, int altura);
    // The area's grey only (no layout to show).
    void Limpar(int largura, int altura);

    vcl::TBitmap& Imagem() { return imagem_; }

private:
    void Dimensionar(int largura, int altura);

    vcl::TBitmap imagem_;
};
