#include "folha/LegendaNoGdi.h"

#include "folha/FonteDaLegenda.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace {

// Known to GDI from the first text drawn to the program's end.
using TFonteNoGdi = vcl::TScopedHandle<HANDLE, RemoveFontMemResourceEx>;

TFonteNoGdi FonteCarregada(std::span<const std::uint8_t> bytes) {
    DWORD fontes = 0;
    TFonteNoGdi fonte(AddFontMemResourceEx(const_cast<std::uint8_t*>(bytes.data()),
                                           static_cast<DWORD>(bytes.size()), nullptr, &fontes));
    if (!fonte)
        vcl::RaiseOutOfResources();
    return fonte;
}

void CarregarFontes() {
    static const TFonteNoGdi fonte = FonteCarregada(BytesDaFonte());
    static const TFonteNoGdi negrita = FonteCarregada(BytesDaFonteNegrita());
}

} // namespace

HFONT TLegendaNoGdi::Fonte(int emPx, bool negrito, bool girado) {
    auto& fonte = fontes_[{emPx, negrito, girado}];
    if (!fonte) {
        CarregarFontes();
        const int angulo = girado ? 1800 : 0; // tenths of a degree
        fonte.Reset(CreateFontW(-emPx, 0, angulo, angulo, negrito ? FW_BOLD : FW_NORMAL, FALSE,
                                FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_SWISS,
                                vcl::Utf8ToWide(kNomeDaFonte).c_str()));
        if (!fonte)
            vcl::RaiseOutOfResources();
    }
    return fonte.Get();
}

void TLegendaNoGdi::Escrever(HDC dc, const std::string& texto, int x, int base, int emPx,
                             bool negrito, bool girado) {
    const vcl::TScopedSelection fonte(dc, Fonte(emPx, negrito, girado));
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    const std::wstring caracteres = vcl::Utf8ToWide(texto);
    TextOutW(dc, x, base, caracteres.c_str(), static_cast<int>(caracteres.size()));
    SetBkMode(dc, OPAQUE);
}

void DesenharLogotipo(HDC dc, const TLogotipo& logotipo, const RECT& onde, bool girado) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = logotipo.largura;
    info.bmiHeader.biHeight = -logotipo.altura; // from the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    int x = onde.left, y = onde.top;
    int largura = std::max<int>(onde.right - onde.left, 1);
    int altura = std::max<int>(onde.bottom - onde.top, 1);
    if (girado) {
        x += largura - 1;
        y += altura - 1;
        largura = -largura;
        altura = -altura;
    }
    SetStretchBltMode(dc, HALFTONE);
    StretchDIBits(dc, x, y, largura, altura, 0, 0, logotipo.largura, logotipo.altura,
                  logotipo.sobreBranco.data(), &info, DIB_RGB_COLORS, SRCCOPY);
}
