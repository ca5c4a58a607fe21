// The captions as GDI draws them, on a screen's bitmap or a printer's page:
// in the font the PDF embeds, made known to GDI in this process from the
// program's own bytes (AddFontMemResourceEx), so that no painter depends on
// the fonts of the user's machine.
#pragma once

#include "vcl/core/ScopedHandles.h"

#include <map>
#include <string>

#include <windows.h>

class TLegendaNoGdi {
public:
    // The UTF-8 text in black, its baseline starting at (x, base), one em of
    // the font that many pixels.
    void Escrever(HDC dc, const std::string& texto, int x, int base, int emPx);

private:
    HFONT Fonte(int emPx);

    std::map<int, vcl::TScopedGdiObject<HFONT>> fontes_;
};
