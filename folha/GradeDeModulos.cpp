#include "folha/GradeDeModulos.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kLadoDoLocalizador = 7;
constexpr int kMenorLado = 21;  // version 1
constexpr int kMaiorLado = 177; // version 40
constexpr std::uint8_t kPreto = 0x00;
constexpr std::uint8_t kBranco = 0xFF;

struct TCaixa {
    int esquerda, topo, direita, base; // direita and base are past the last pixel
};

// The smallest rectangle that holds every pixel with a black byte. Which
// pixels are truly black, and that all others are white, the comparison of
// every row in LerGradeDeModulos shows.
TCaixa CaixaDosEscuros(const vcl::TBmpImage& imagem) {
    // The box starts inside out, so the first dark row sets all four sides. A right side still at
    // 0 at the end means that no dark byte was found.
    TCaixa caixa{imagem.Width(), imagem.Height(), 0, 0};
    const std::size_t bytes = static_cast<std::size_t>(imagem.Width()) * 3;
    for (int y = 0; y < imagem.Height(); ++y) {
        const std::uint8_t* linha = imagem.Row(y);
        const auto* primeiro = static_cast<const std::uint8_t*>(std::memchr(linha, kPreto, bytes));
        if (primeiro == nullptr)
            continue;
        const std::uint8_t* ultimo = linha + bytes - 1;
        // The search needs no lower bound: memchr has already found a black byte in this row.
        while (*ultimo != kPreto)
            --ultimo;
        // Three bytes a pixel: a first black byte at 24 is pixel 8, and a last one at 65 is pixel
        // 21, so the right side is 22.
        caixa.esquerda = std::min(caixa.esquerda, static_cast<int>(primeiro - linha) / 3);
        caixa.direita = std::max(caixa.direita, static_cast<int>(ultimo - linha) / 3 + 1);
        caixa.topo = std::min(caixa.topo, y);
        caixa.base = y + 1;
    }
    if (caixa.direita == 0)
        throw EImagemDesconhecida("a imagem não tem nenhum módulo escuro");
    return caixa;
}

// Looks at the pixel's first byte alone; a coloured pixel with 0 there passes for black until
// ConferirPixels compares the rest.
bool Preto(const vcl::TBmpImage& imagem, int x, int y) {
    return imagem.Row(y)[static_cast<std::size_t>(x) * 3] == kPreto;
}

// Pixels per module: the dark run along the symbol's top edge is the top of
// the top-left finder pattern, 7 modules long.
int TamanhoDoModulo(const vcl::TBmpImage& imagem, const TCaixa& caixa) {
    int corrida = 0;
    while (caixa.esquerda + corrida < caixa.direita &&
           Preto(imagem, caixa.esquerda + corrida, caixa.topo))
        ++corrida;
    // A run of 28 pixels means 4 a module, while 29 is refused. Zero needs its own test because 0
    // % 7 is 0, and the caller would then divide by a module size of 0.
    if (corrida == 0 || corrida % kLadoDoLocalizador != 0)
        throw EImagemDesconhecida("o canto superior esquerdo não é um padrão de localização");
    return corrida / kLadoDoLocalizador;
}

// Called after a row has failed to match, to choose between the two messages.
bool SoPretoEBranco(const vcl::TBmpImage& imagem) {
    for (int y = 0; y < imagem.Height(); ++y) {
        const std::uint8_t* linha = imagem.Row(y);
        for (int x = 0; x < imagem.Width(); ++x) {
            const std::uint8_t* pixel = linha + static_cast<std::size_t>(x) * 3;
            if (!(pixel[0] == pixel[1] && pixel[1] == pixel[2] &&
                  (pixel[0] == kPreto || pixel[0] == kBranco)))
                return false;
        }
    }
    return true;
}

// Every pixel row of the image equals the row the grid draws: white outside
// the symbol, each module a block of its colour. One comparison a row.
void ConferirPixels(const vcl::TBmpImage& imagem, const TCaixa& caixa, int tamanho,
                    const std::vector<std::uint8_t>& escuros, int lado) {
    const std::size_t bytes = static_cast<std::size_t>(imagem.Width()) * 3;
    // The margins left and right of the symbol stay white throughout, since the loop repaints only
    // the symbol's columns.
    std::vector<std::uint8_t> esperada(bytes, kBranco);
    const std::vector<std::uint8_t> branca(bytes, kBranco);
    for (int y = 0; y < imagem.Height(); ++y) {
        const bool noSimbolo = y >= caixa.topo && y < caixa.base;
        // The expected row is rebuilt at the first pixel row of a module row and serves the
        // remaining ones unchanged.
        if (noSimbolo && (y - caixa.topo) % tamanho == 0) {
            const int linha = (y - caixa.topo) / tamanho;
            for (int coluna = 0; coluna < lado; ++coluna)
                std::fill_n(esperada.begin() + (caixa.esquerda + coluna * tamanho) * 3, tamanho * 3,
                            escuros[static_cast<std::size_t>(linha * lado + coluna)] ? kPreto
                                                                                     : kBranco);
        }
        if (std::memcmp(imagem.Row(y), noSimbolo ? esperada.data() : branca.data(), bytes) != 0)
            throw EImagemDesconhecida(SoPretoEBranco(imagem)
                                          ? "os pixels não formam uma grade de módulos"
                                          : "a imagem tem cores além de preto e branco");
    }
}

// A finder pattern: a dark ring of 7 × 7 modules, a light ring, a dark 3 × 3
// centre, and a light separator on its inner sides.
bool ELocalizador(const TGradeDeModulos& grade, int linha0, int coluna0) {
    // From -1 to 7 the loops take in the separator around the pattern; places outside the grid are
    // skipped, as a corner pattern has no separator there.
    for (int linha = -1; linha <= kLadoDoLocalizador; ++linha)
        for (int coluna = -1; coluna <= kLadoDoLocalizador; ++coluna) {
            const int l = linha0 + linha;
            const int c = coluna0 + coluna;
            if (l < 0 || c < 0 || l >= grade.Lado() || c >= grade.Lado())
                continue;
            // Distance from the centre in square rings: 0 and 1 are the dark centre, 2 the light
            // ring, 3 the dark ring, 4 the separator. Module (0, 5) is in ring 3, dark; (1, 5) is
            // in ring 2, light.
            const int anel = std::max(std::abs(linha - 3), std::abs(coluna - 3));
            const bool escuro = anel != 2 && anel != 4;
            if (grade.Escuro(l, c) != escuro)
                return false;
        }
    return true;
}

} // namespace

TGradeDeModulos::TGradeDeModulos(int lado, std::vector<std::uint8_t> escuros)
    : lado_(lado), escuros_(escuros.begin(), escuros.end()) {}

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
                Preto(imagem, caixa.esquerda + coluna * tamanho, caixa.topo + linha * tamanho);
    ConferirPixels(imagem, caixa, tamanho, escuros, lado);
    TGradeDeModulos grade(lado, std::move(escuros));

    const int ultimo = lado - kLadoDoLocalizador;
    const int localizadores =
        ELocalizador(grade, 0, 0) + ELocalizador(grade, 0, ultimo) + ELocalizador(grade, ultimo, 0);
    if (localizadores == 3)
        return grade;
    // Three patterns with one in the bottom-right corner: a code mirrored
    // left to right or top to bottom, or turned.
    if (localizadores == 2 && ELocalizador(grade, ultimo, ultimo))
        throw EImagemDesconhecida("o código está girado ou espelhado");
    throw EImagemDesconhecida("faltam os três padrões de localização do QR Code");
}
