#include "folha/window/PreviaDaFolha.h"

#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace {

// A point is 1/72 inch and an inch 25.4 mm, which makes about 2.83 points a millimetre.
constexpr double kPontosPorMm = 72 / 25.4;
constexpr int kMargemPx = 6;
constexpr COLORREF kFundo = RGB(160, 160, 160);
constexpr COLORREF kPapel = RGB(255, 255, 255);
constexpr COLORREF kTinta = RGB(0, 0, 0);
constexpr COLORREF kEtiqueta = RGB(200, 200, 200);

// An opaque text call with no characters fills the area without creating or selecting a brush. The
// right and bottom edges are exclusive, and the context keeps the new background colour.
void Preencher(HDC dc, const RECT& area, COLORREF cor) {
    SetBkColor(dc, cor);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
}

} // namespace

// --- TPintorGdi ---

void TPintorGdi::Contorno(const TRetanguloMm& r, COLORREF cor) {
    const RECT area{X(r.x), Y(r.y), X(r.x + r.largura), Y(r.y + r.altura)};
    const RECT lados[] = {{area.left, area.top, area.right, area.top + 1},
                          {area.left, area.bottom - 1, area.right, area.bottom},
                          {area.left, area.top, area.left + 1, area.bottom},
                          {area.right - 1, area.top, area.right, area.bottom}};
    for (const RECT& lado : lados)
        Preencher(dc_, lado, cor);
}

// Each edge is rounded from its own position, so shapes that share an edge in millimetres share it
// in pixels. With 2.5 pixels a millimetre and the origin at 6, 10 mm falls on pixel 31.
int TPintorGdi::X(double mm) const {
    return origem_.x + static_cast<int>(std::lround(mm * escala_));
}

int TPintorGdi::Y(double mm) const {
    return origem_.y + static_cast<int>(std::lround(mm * escala_));
}

void TPintorGdi::Retangulo(const TRetanguloMm& r) {
    RECT area{X(r.x), Y(r.y), X(r.x + r.largura), Y(r.y + r.altura)};
    area.right = std::max(area.right, area.left + 1);
    area.bottom = std::max(area.bottom, area.top + 1);
    Preencher(dc_, area, kTinta);
}

// Fills the segment's bounding box grown by half the thickness on every side, which suits
// horizontal and vertical segments. From (10, 20) to (15, 20) at 0.2 mm the box starts at (9.9,
// 19.9) and measures 5.2 by 0.2.
void TPintorGdi::Linha(const TSegmentoMm& s, double espessuraMm) {
    const double meia = espessuraMm / 2;
    Retangulo({std::min(s.x1, s.x2) - meia, std::min(s.y1, s.y2) - meia,
               std::abs(s.x2 - s.x1) + espessuraMm, std::abs(s.y2 - s.y1) + espessuraMm});
}

void TPintorGdi::Texto(const TTextoNaPagina& linha) {
    legenda_.Escrever(
        dc_, linha.texto, X(linha.xMm), Y(linha.baseMm),
        std::max(1, static_cast<int>(std::lround(linha.corpoPt / kPontosPorMm * escala_))),
        linha.negrito, linha.girado);
}

// A rectangle for each run of modules would cost more than the whole page's
// other drawing.
void TPintorGdi::Simbolo(const TGradeDeModulos& grade, const TRetanguloMm& codigo) {
    const int lado = grade.Lado();
    // Three bytes a pixel, which the pointer's step of 3 below relies on.
    modulos_.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    modulos_.SetWidth(lado);
    modulos_.SetHeight(lado);
    for (int linha = 0; linha < lado; ++linha) {
        std::uint8_t* pixel = modulos_.ScanLine(linha);
        for (int coluna = 0; coluna < lado; ++coluna, pixel += 3)
            pixel[0] = pixel[1] = pixel[2] = grade.Escuro(linha, coluna) ? 0 : 255;
    }
    const int esquerda = X(codigo.x);
    const int topo = Y(codigo.y);
    const int largura = std::max(X(codigo.x + codigo.largura) - esquerda, 1);
    const int altura = std::max(Y(codigo.y + codigo.altura) - topo, 1);
    // Repeats or drops whole rows and columns instead of blending them, so modules stay pure black
    // or white.
    SetStretchBltMode(dc_, COLORONCOLOR);
    StretchBlt(dc_, esquerda, topo, largura, altura, modulos_.Canvas().Handle(), 0, 0, lado, lado,
               SRCCOPY);
}

void TPintorGdi::Imagem(const TLogotipo& logotipo, const TRetanguloMm& r, bool girado) {
    DesenharLogotipo(dc_, logotipo, {X(r.x), Y(r.y), X(r.x + r.largura), Y(r.y + r.altura)},
                     girado);
}

// --- TPreviaDaFolha ---

void TPreviaDaFolha::Dimensionar(int largura, int altura) {
    imagem_.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    imagem_.SetWidth(std::max(largura, 1));
    imagem_.SetHeight(std::max(altura, 1));
}

void TPreviaDaFolha::Limpar(int largura, int altura) {
    Dimensionar(largura, altura);
    Preencher(imagem_.Canvas().Handle(), {0, 0, imagem_.Width(), imagem_.Height()}, kFundo);
}

// A label sheet's labels where the paper has them (the offsets move only the
// printing), so that the operator sees where each card falls.
void TPreviaDaFolha::DesenharEtiquetas(const TModeloDaFolha& modelo, TPintorGdi& pintor) {
    for (int linha = 0; linha < modelo.linhas; ++linha)
        for (int coluna = 0; coluna < modelo.colunas; ++coluna)
            pintor.Contorno({modelo.margemEsquerdaMm + coluna * modelo.passoXMm,
                             modelo.margemTopoMm + linha * modelo.passoYMm, modelo.larguraMm,
                             modelo.alturaMm},
                            kEtiqueta);
}

double TPreviaDaFolha::Escala(const TLayoutDaFolha& layout, TZoomDaPrevia zoom, int largura,
                              int altura) {
    if (zoom == TZoomDaPrevia::PaginaInteira)
        return std::min((largura - 2 * kMargemPx) / layout.LarguraDaPaginaMm(),
                        (altura - 2 * kMargemPx) / layout.AlturaDaPaginaMm());
    const vcl::TScopedWindowDc tela(nullptr);
    const double pixelsPorMm = GetDeviceCaps(tela.Get(), LOGPIXELSX) / 25.4;
    return pixelsPorMm * (zoom == TZoomDaPrevia::Cem ? 1 : 2);
}

// Along one side: the page centred where it fits, else from the scrolling
// (clamped, the margin kept at both ends).
int TPreviaDaFolha::Origem(int area, int pagina, LONG& rolagem) {
    if (pagina + 2 * kMargemPx <= area) {
        rolagem = 0;
        return (area - pagina) / 2;
    }
    rolagem = std::clamp<LONG>(rolagem, 0, pagina + 2 * kMargemPx - area);
    return kMargemPx - static_cast<int>(rolagem);
}

void TPreviaDaFolha::Desenhar(const TLayoutDaFolha& layout, const std::vector<TCartao>& cartoes,
                              int largura, int altura, TVistaDaPrevia vista) {
    Limpar(largura, altura);
    HDC dc = imagem_.Canvas().Handle();
    const double escala = Escala(layout, vista.zoom, largura, altura);
    const int larguraPx = static_cast<int>(std::lround(layout.LarguraDaPaginaMm() * escala));
    const int alturaPx = static_cast<int>(std::lround(layout.AlturaDaPaginaMm() * escala));
    rolagem_ = vista.rolagem;
    const POINT origem{Origem(largura, larguraPx, rolagem_.x),
                       Origem(altura, alturaPx, rolagem_.y)};
    Preencher(dc, {origem.x, origem.y, origem.x + larguraPx, origem.y + alturaPx}, kPapel);
    TPintorGdi pintor(dc, escala, origem);
    DesenharEtiquetas(layout.Modelo(), pintor);
    DesenharPagina(layout, cartoes, vista.pagina, pintor);
}
