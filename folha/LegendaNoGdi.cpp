#include "folha/LegendaNoGdi.h"

#include "folha/FonteDaLegenda.h"
#include "vcl/core/SysUtils.h"

#include <cstdint>

namespace {

// Known to GDI from the first caption drawn to the program's end.
using TFonteNoGdi = vcl::TScopedHandle<HANDLE, RemoveFontMemResourceEx>;

TFonteNoGdi FonteCarregada() {
    const auto bytes = BytesDaFonte();
    DWORD fontes = 0;
    TFonteNoGdi fonte(AddFontMemResourceEx(const_cast<std::uint8_t*>(bytes.data()),
                                           static_cast<DWORD>(bytes.size()), nullptr, &fontes));
    if (!fonte)
        vcl::RaiseOutOfResources();
    return fonte;
}

void CarregarFonte() {
    static const TFonteNoGdi fonte = FonteCarregada();
}

} // namespace

HFONT TLegendaNoGdi::Fonte(int emPx) {
    auto& fonte = fontes_[emPx];
    if (!fonte) {
        CarregarFonte();
        fonte.Reset(CreateFontW(-emPx, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                                DEFAULT_PITCH | FF_SWISS, vcl::Utf8ToWide(kNomeDaFonte).c_str()));
        if (!fonte)
            vcl::RaiseOutOfResources();
    }
    return fonte.Get();
}

void TLegendaNoGdi::Escrever(HDC dc, const std::string& texto, int x, int base, int emPx) {
    const vcl::TScopedSelection fonte(dc, Fonte(emPx));
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    const std::wstring caracteres = vcl::Utf8ToWide(texto);
    TextOutW(dc, x, base, caracteres.c_str(), static_cast<int>(caracteres.size()));
    SetBkMode(dc, OPAQUE);
}
