#include "folha/LayoutDaFolha.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double kFolgaMm = 2;
constexpr double kFaixaDaLegendaMm = 8;
constexpr double kBaseDaLegendaMm = 5; // below the square
constexpr double kAfastamentoDaMarcaMm = 1;
constexpr double kComprimentoDaMarcaMm = 5;

// The segment with both ends kept on the page; nothing when nothing is left.
std::optional<TSegmentoMm> NaPagina(TSegmentoMm s, double largura, double altura) {
    s.x1 = std::clamp(s.x1, 0.0, largura);
    s.x2 = std::clamp(s.x2, 0.0, largura);
    s.y1 = std::clamp(s.y1, 0.0, altura);
    s.y2 = std::clamp(s.y2, 0.0, altura);
    if (s.x1 == s.x2 && s.y1 == s.y2)
        return std::nullopt;
    return s;
}

} // namespace

double LarguraDaPaginaMm(TPagina pagina) {
    return pagina == TPagina::A4 ? 210 : 215.9;
}

double AlturaDaPaginaMm(TPagina pagina) {
    return pagina == TPagina::A4 ? 297 : 279.4;
}

TLayoutDaFolha::TLayoutDaFolha(const TOpcoesDaFolha& opcoes)
    : larguraDaPagina_(::LarguraDaPaginaMm(opcoes.pagina)),
      alturaDaPagina_(::AlturaDaPaginaMm(opcoes.pagina)), lado_(opcoes.simboloMm),
      larguraDoCartao_(lado_ + 2 * kFolgaMm),
      alturaDoCartao_(kFolgaMm + lado_ + kFaixaDaLegendaMm) {
    const double larguraUtil = larguraDaPagina_ - 2 * kMargemMm;
    const double alturaUtil = alturaDaPagina_ - 2 * kMargemMm;
    colunas_ = std::max(1, static_cast<int>(std::floor(larguraUtil / larguraDoCartao_)));
    linhas_ = std::max(1, static_cast<int>(std::floor(alturaUtil / alturaDoCartao_)));
    esquerda_ =
        kMargemMm + (larguraUtil - colunas_ * larguraDoCartao_) / 2 + opcoes.deslocamentoXMm;
    topo_ = kMargemMm + (alturaUtil - linhas_ * alturaDoCartao_) / 2 + opcoes.deslocamentoYMm;
}

int TLayoutDaFolha::Paginas(int cartoes) const {
    return (cartoes + CartoesPorPagina() - 1) / CartoesPorPagina();
}

TLugarDoCartao TLayoutDaFolha::Lugar(int indice) const {
    const int naPagina = indice % CartoesPorPagina();
    TLugarDoCartao lugar;
    lugar.pagina = indice / CartoesPorPagina();
    lugar.cartao = {esquerda_ + (naPagina % colunas_) * larguraDoCartao_,
                    topo_ + (naPagina / colunas_) * alturaDoCartao_, larguraDoCartao_,
                    alturaDoCartao_};
    lugar.quadrado = {lugar.cartao.x + kFolgaMm, lugar.cartao.y + kFolgaMm, lado_, lado_};
    lugar.baseDaLegendaMm = lugar.quadrado.y + lado_ + kBaseDaLegendaMm;
    return lugar;
}

std::vector<TSegmentoMm> TLayoutDaFolha::MarcasDeCorte(int usados) const {
    // The marks sit outside the whole grid, so that a page only partly
    // filled has none where its unused cards would be.
    const int colunasUsadas = std::min(usados, colunas_);
    const int linhasUsadas = (usados + colunas_ - 1) / colunas_;
    const double direita = esquerda_ + colunas_ * larguraDoCartao_;
    const double base = topo_ + linhas_ * alturaDoCartao_;
    const double perto = kAfastamentoDaMarcaMm;
    const double longe = kAfastamentoDaMarcaMm + kComprimentoDaMarcaMm;

    std::vector<TSegmentoMm> marcas;
    const auto juntar = [&](const TSegmentoMm& segmento) {
        if (const auto naPagina = NaPagina(segmento, larguraDaPagina_, alturaDaPagina_))
            marcas.push_back(*naPagina);
    };
    for (int coluna = 0; coluna <= colunasUsadas; ++coluna) {
        const double x = esquerda_ + coluna * larguraDoCartao_;
        juntar({x, topo_ - longe, x, topo_ - perto});
        juntar({x, base + perto, x, base + longe});
    }
    for (int linha = 0; linha <= linhasUsadas; ++linha) {
        const double y = topo_ + linha * alturaDoCartao_;
        juntar({esquerda_ - longe, y, esquerda_ - perto, y});
        juntar({direita + perto, y, direita + longe, y});
    }
    return marcas;
}
