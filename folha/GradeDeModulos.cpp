#include "folha/GradeDeModulos.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kLadoDoLocalizador = 7;
constexpr int kMenorLado = 21;  // version 1
constexpr int kMaiorLado = 177; // version 40

enum class TCor { Branco, Preto };

// The colour of a pixel; anything but pure black or white is refused.
TCor CorDoPixel(const vcl::TBmpImage& imagem, int x, int y) {
    const std::uint8_t* pixel = imagem.Row(y) + static_cast<std::size_t>(x) * 3;
    if (pixel[0] == 0 && pixel[1] == 0 && pixel[2] == 0)
        return TCor::Preto;
    if (pixel[0] == 0xFF && pixel[1] == 0xFF && pixel[2] == 0xFF)
        return TCor::Branco;
    throw EImagemDesconhecida("a imagem tem cores além de preto e branco");
}

struct TCaixa {
    int esquerda, topo, direita, base; // direita and base are past the last pixel
};

// The smallest rectangle that holds every dark pixel.
TCaixa CaixaDosEscuros(const vcl::TBmpImage& imagem) {
    TCaixa caixa{imagem.Width(), imagem.Height(), 0, 0};
    for (int y = 0; y < imagem.Height(); ++y)
        for (int x = 0; x < imagem.Width(); ++x)
            if (CorDoPixel(imagem, x, y) == TCor::Preto) {
                caixa.esquerda = std::min(caixa.esquerda, x);
                caixa.topo = std::min(caixa.topo, y);
                caixa.direita = std::max(caixa.direita, x + 1);
                caixa.base = std::max(caixa.base, y + 1);
            }
    if (caixa.direita == 0)
        throw EImagemDesconhecida("a imagem não tem nenhum módulo escuro");
    return caixa;
}

// Pixels per module: the dark run along the symbol's top edge is the top of
// the top-left finder pattern, 7 modules long.
int TamanhoDoModulo(const vcl::TBmpImage& imagem, const TCaixa& caixa) {
    int corrida = 0;
    while (caixa.esquerda + corrida < caixa.direita &&
           CorDoPixel(imagem, caixa.esquerda + corrida, caixa.topo) == TCor::Preto)
        ++corrida;
    if (corrida % kLadoDoLocalizador != 0)
        throw EImagemDesconhecida("o canto superior esquerdo não é um padrão de localização");
    return corrida / kLadoDoLocalizador;
}

// The colour of one module; every pixel of its block must have it.
TCor CorDoModulo(const vcl::TBmpImage& imagem, const TCaixa& caixa, int tamanho, int linha,
                 int coluna) {
    const int x0 = caixa.esquerda + coluna * tamanho;
    const int y0 = caixa.topo + linha * tamanho;
    const TCor cor = CorDoPixel(imagem, x0, y0);
    for (int y = y0; y < y0 + tamanho; ++y)
        for (int x = x0; x < x0 + tamanho; ++x)
            if (CorDoPixel(imagem, x, y) != cor)
                throw EImagemDesconhecida("os pixels não formam uma grade de módulos");
    return cor;
}

// A finder pattern: a dark ring of 7 × 7 modules, a light ring, a dark 3 × 3
// centre, and a light separator on its inner sides.
bool ELocalizador(const TGradeDeModulos& grade, int linha0, int coluna0) {
    for (int linha = -1; linha <= kLadoDoLocalizador; ++linha)
        for (int coluna = -1; coluna <= kLadoDoLocalizador; ++coluna) {
            const int l = linha0 + linha;
            const int c = coluna0 + coluna;
            if (l < 0 || c < 0 || l >= grade.Lado() || c >= grade.Lado())
                continue;
            const int anel = std::max(std::abs(linha - 3), std::abs(coluna - 3));
            const bool escuro = anel != 2 && anel != 4;
            if (grade.Escuro(l, c) != escuro)
                return false;
        }
    return true;
}

} // namespace

TGradeDeModulos::TGradeDeModulos(int lado, std::vector<std::uint8_t> escuros)
    : lado_(lado), escuros_(std::move(escuros)) {}

TGradeDeModulos LerGradeDeModulos(const vcl::TBmpImage& imagem) {
    const TCaixa caixa = CaixaDosEscuros(imagem);
    const int largura = caixa.direita - caixa.esquerda;
    if (largura != caixa.base - caixa.topo)
        throw EImagemDesconhecida("o símbolo da imagem não é quadrado");
    const int tamanho = TamanhoDoModulo(imagem, caixa);
    const int lado = largura / tamanho;
    if (largura % tamanho != 0 || lado < kMenorLado || lado > kMaiorLado ||
        (lado - kMenorLado) % 4 != 0)
        throw EImagemDesconhecida("a grade de módulos não tem o tamanho de um QR Code");

    std::vector<std::uint8_t> escuros(static_cast<std::size_t>(lado) *
                                      static_cast<std::size_t>(lado));
    for (int linha = 0; linha < lado; ++linha)
        for (int coluna = 0; coluna < lado; ++coluna)
            escuros[static_cast<std::size_t>(linha * lado + coluna)] =
                CorDoModulo(imagem, caixa, tamanho, linha, coluna) == TCor::Preto;
    TGradeDeModulos grade(lado, std::move(escuros));

    const int ultimo = lado - kLadoDoLocalizador;
    if (!ELocalizador(grade, 0, 0) || !ELocalizador(grade, 0, ultimo) ||
        !ELocalizador(grade, ultimo, 0))
        throw EImagemDesconhecida("faltam os três padrões de localização do QR Code");
    return grade;
}
