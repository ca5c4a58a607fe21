// The cards' texts and logo as GDI draws them, on a screen's bitmap or a
// printer's page: the texts in the fonts the PDF embeds, made known to GDI in
// this process from the program's own bytes (AddFontMemResourceEx), so that
// no painter depends on the fonts of the user's machine; the logo composited
// on white paper.
#pragma once

#include "folha/LogotipoDaFolha.h"
#include "vcl/core/ScopedHandles.h"

#include <map>
#include <string>
#include <tuple>

#include <windows.h>

class TLegendaNoGdi {
public:
    // The UTF-8 text in black, its baseline starting at (x, base), one em of
    // the font that many pixels, in the bold face or turned 180° (running
    // leftwards from x) where it says.
    void Escrever(HDC dc, const std::string& texto, int x, int base, int emPx, bool negrito,
                  bool girado);

private:
    HFONT Fonte(int emPx, bool negrito, bool girado);

    std::map<std::tuple<int, bool, bool>, vcl::TScopedGdiObject<HFONT>> fontes_;
};

// The logo stretched over a rectangle of device pixels, mirrored both ways
// (turned 180°) where it says.
void DesenharLogotipo(HDC dc, const TLogotipo& logotipo, const RECT& onde, bool girado);
