#include "folha/LayoutDaFolha.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct SheetCase {
    const char* name;
    TPagina pagina;
    double simboloMm;
    double deslocamentoXMm, deslocamentoYMm;
    int colunas, linhas;
};

class Layout : public ::testing::TestWithParam<SheetCase> {
protected:
    TLayoutDaFolha Montar() const {
        TOpcoesDaFolha opcoes;
        opcoes.pagina = GetParam().pagina;
        opcoes.simboloMm = GetParam().simboloMm;
        opcoes.deslocamentoXMm = GetParam().deslocamentoXMm;
        opcoes.deslocamentoYMm = GetParam().deslocamentoYMm;
        return TLayoutDaFolha(opcoes);
    }
};

bool Dentro(double x, double y, const TRetanguloMm& r) {
    return x > r.x && x < r.x + r.largura && y > r.y && y < r.y + r.altura;
}

TEST_P(Layout, CardsFitThePageWithoutOverlapping) {
    const TLayoutDaFolha layout = Montar();
    ASSERT_EQ(layout.Colunas(), GetParam().colunas);
    ASSERT_EQ(layout.Linhas(), GetParam().linhas);
    const double folga = 1e-9;
    for (int i = 0; i < layout.CartoesPorPagina(); ++i) {
        const TLugarDoCartao lugar = layout.Lugar(i);
        EXPECT_EQ(lugar.pagina, 0);
        const TRetanguloMm& c = lugar.cartao;
        // Within the page; within its margins unless moved by the offsets.
        const double dx = std::abs(GetParam().deslocamentoXMm) + folga;
        const double dy = std::abs(GetParam().deslocamentoYMm) + folga;
        EXPECT_GE(c.x, kMargemMm - dx);
        EXPECT_GE(c.y, kMargemMm - dy);
        EXPECT_LE(c.x + c.largura, layout.LarguraDaPaginaMm() - kMargemMm + dx);
        EXPECT_LE(c.y + c.altura, layout.AlturaDaPaginaMm() - kMargemMm + dy);
        // The square is the symbol's side, inside its card, above the caption.
        EXPECT_DOUBLE_EQ(lugar.quadrado.largura, GetParam().simboloMm);
        EXPECT_GT(lugar.quadrado.x, c.x);
        EXPECT_LT(lugar.quadrado.x + lugar.quadrado.largura, c.x + c.largura);
        EXPECT_GT(lugar.baseDaLegendaMm, lugar.quadrado.y + lugar.quadrado.altura);
        EXPECT_LT(lugar.baseDaLegendaMm, c.y + c.altura);
        for (int j = 0; j < i; ++j) {
            const TRetanguloMm& o = layout.Lugar(j).cartao;
            EXPECT_TRUE(c.x >= o.x + o.largura - folga || o.x >= c.x + c.largura - folga ||
                        c.y >= o.y + o.altura - folga || o.y >= c.y + c.altura - folga)
                << "cards " << i << " and " << j << " overlap";
        }
    }
    EXPECT_EQ(layout.Lugar(layout.CartoesPorPagina()).pagina, 1);
}

// For every count of used cards on a page, the marks stay on the page and
// off every card, and each used card's corners are continued by a mark.
TEST_P(Layout, CutMarksStayOffEveryCard) {
    const TLayoutDaFolha layout = Montar();
    for (int usados = 1; usados <= layout.CartoesPorPagina(); ++usados) {
        const auto marcas = layout.MarcasDeCorte(usados);
        for (const TSegmentoMm& m : marcas) {
            for (const double x : {m.x1, m.x2})
                EXPECT_TRUE(x >= 0 && x <= layout.LarguraDaPaginaMm());
            for (const double y : {m.y1, m.y2})
                EXPECT_TRUE(y >= 0 && y <= layout.AlturaDaPaginaMm());
            for (int passo = 0; passo <= 10; ++passo) {
                const double x = m.x1 + (m.x2 - m.x1) * passo / 10;
                const double y = m.y1 + (m.y2 - m.y1) * passo / 10;
                for (int i = 0; i < layout.CartoesPorPagina(); ++i)
                    ASSERT_FALSE(Dentro(x, y, layout.Lugar(i).cartao))
                        << usados << " cards: a mark at " << x << ", " << y << " is over card "
                        << i;
            }
        }
        for (int i = 0; i < usados; ++i) {
            const TRetanguloMm& c = layout.Lugar(i).cartao;
            for (const double x : {c.x, c.x + c.largura}) {
                bool marcado = false;
                for (const TSegmentoMm& m : marcas)
                    marcado = marcado || (m.x1 == m.x2 && std::abs(m.x1 - x) < 1e-9);
                EXPECT_TRUE(marcado) << usados << " cards: no mark continues x " << x;
            }
            for (const double y : {c.y, c.y + c.altura}) {
                bool marcado = false;
                for (const TSegmentoMm& m : marcas)
                    marcado = marcado || (m.y1 == m.y2 && std::abs(m.y1 - y) < 1e-9);
                EXPECT_TRUE(marcado) << usados << " cards: no mark continues y " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, Layout,
    ::testing::Values(SheetCase{"A4Default", TPagina::A4, 30, 0, 0, 5, 6},
                      SheetCase{"CartaDefault", TPagina::Carta, 30, 0, 0, 5, 6},
                      SheetCase{"A4Smallest", TPagina::A4, 15, 0, 0, 10, 11},
                      SheetCase{"A4Largest", TPagina::A4, 180, 0, 0, 1, 1},
                      SheetCase{"A4MovedFarUpLeft", TPagina::A4, 30, -10, -10, 5, 6},
                      SheetCase{"CartaMovedFarDownRight", TPagina::Carta, 25, 10, 10, 6, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, PagesForACount) {
    const TLayoutDaFolha layout{TOpcoesDaFolha{}};
    EXPECT_EQ(layout.Paginas(1), 1);
    EXPECT_EQ(layout.Paginas(30), 1);
    EXPECT_EQ(layout.Paginas(31), 2);
    EXPECT_EQ(layout.Paginas(1000), 34);
}

} // namespace
