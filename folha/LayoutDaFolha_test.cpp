/*
 * Builds layouts from a model name and a few options and checks the places, refusals, marks and
 * captions they give. One parameterised suite runs over the whole model table, another over chosen
 * sizes and offsets, and a third over caption texts; single tests pin exact measures, --inicio and
 * page counts. The captions are measured with the same embedded font the layout uses.
 */
#include "folha/LayoutDaFolha.h"

#include "folha/FonteDaLegenda.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr double kFolga = 1e-9;
constexpr double kMmPorPt = 25.4 / 72;

TOpcoesDaFolha Opcoes(const std::string& modelo, double simboloMm = 30, double dx = 0,
                      double dy = 0) {
    // The fields not set here keep their defaults. The code's size has an effect on free sheets
    // only.
    TOpcoesDaFolha opcoes;
    opcoes.modelo = modelo;
    opcoes.simboloMm = simboloMm;
    opcoes.deslocamentoXMm = dx;
    opcoes.deslocamentoYMm = dy;
    return opcoes;
}

bool Contem(const TRetanguloMm& fora, const TRetanguloMm& dentro, double margem = 0) {
    // margem is the distance to keep from all four sides. The slack loosens each comparison, so
    // rectangles that share an edge pass with a margin of 0.
    return dentro.x >= fora.x + margem - kFolga && dentro.y >= fora.y + margem - kFolga &&
           dentro.x + dentro.largura <= fora.x + fora.largura - margem + kFolga &&
           dentro.y + dentro.altura <= fora.y + fora.altura - margem + kFolga;
}

bool Separados(const TRetanguloMm& a, const TRetanguloMm& b) {
    // One axis with no overlap is enough. Touching counts as apart, because the cards of a free
    // sheet share their edges.
    return a.x >= b.x + b.largura - kFolga || b.x >= a.x + a.largura - kFolga ||
           a.y >= b.y + b.altura - kFolga || b.y >= a.y + a.altura - kFolga;
}

bool DentroAberto(double x, double y, const TRetanguloMm& r) {
    // Strict on all sides, so that a point on a card's very edge is not over the card.
    return x > r.x && x < r.x + r.largura && y > r.y && y < r.y + r.altura;
}

// Every layout of the table at its defaults: the places, what each holds and
// where, as the sheet is cut or peeled.
class CadaModelo : public ::testing::TestWithParam<TModeloDaFolha> {};

TEST_P(CadaModelo, PlacesHoldTheCodeAndTheCaptionApartAndOnThePaper) {
    const TLayoutDaFolha layout(Opcoes(GetParam().identificador));
    EXPECT_EQ(layout.Recusa(), std::nullopt);
    const TRetanguloMm impressa{kAreaSemImpressaoMm, kAreaSemImpressaoMm,
                                layout.LarguraDaPaginaMm() - 2 * kAreaSemImpressaoMm,
                                layout.AlturaDaPaginaMm() - 2 * kAreaSemImpressaoMm};
    const bool livre = GetParam().Livre();
    const double borda = livre ? 2 : 1.5; // of the caption's and the code's ink from the cut
    for (int i = 0; i < layout.CartoesPorPagina(); ++i) {
        SCOPED_TRACE(i);
        const TLugarDoCartao lugar = layout.Lugar(i);
        EXPECT_EQ(lugar.pagina, 0);
        const double codigo = lugar.codigo.largura;
        EXPECT_DOUBLE_EQ(lugar.codigo.altura, codigo);
        if (livre) {
            EXPECT_DOUBLE_EQ(codigo, 30);
        }
        // The quiet zone of the smallest code (21 modules) around the code.
        const double zona = 4 * codigo / 21;
        // For a 30 mm code the zone is 4 * 30 / 21 = 5.71 mm on every side. The layout can leave
        // exactly that much, so the margin asked for is a hair smaller to absorb rounding.
        EXPECT_TRUE(Contem(lugar.quadrado, lugar.codigo, zona - 1e-6));
        EXPECT_TRUE(Contem(lugar.cartao, lugar.quadrado));
        EXPECT_TRUE(Contem(lugar.cartao, lugar.codigo, borda));
        EXPECT_TRUE(Contem(lugar.cartao, lugar.caixaDaLegenda, borda));
        EXPECT_TRUE(Separados(lugar.quadrado, lugar.caixaDaLegenda));
        EXPECT_TRUE(Contem(impressa, lugar.codigo));
        EXPECT_TRUE(Contem(impressa, lugar.caixaDaLegenda));
        for (int j = 0; j < i; ++j)
            EXPECT_TRUE(Separados(lugar.cartao, layout.Lugar(j).cartao)) << "and " << j;
        // The default caption fits every place at 8 pt.
        const auto legenda = layout.Legenda(i, "Unidade 1 · Atendimento 12");
        ASSERT_TRUE(legenda);
        // A free sheet must give the full 8 pt; a label may shrink the caption, though not under
        // 6.
        EXPECT_GE(legenda->corpoPt, livre ? kCorpoDaLegendaPt : kMenorCorpoDaLegendaPt);
    }
    EXPECT_EQ(layout.Lugar(layout.CartoesPorPagina()).pagina, 1);
}

TEST_P(CadaModelo, OfferedByItsIdentifierInAnyCase) {
    std::string identificador = GetParam().identificador;
    for (char& c : identificador)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(ProcurarModelo(identificador), nullptr);
    EXPECT_EQ(ProcurarModelo(identificador)->identificador, std::string(GetParam().identificador));
    // A label sheet's grid comes from the table, so columns times rows must give the number of
    // labels the model states; a free sheet's depends on the code's size.
    if (!GetParam().Livre()) {
        EXPECT_EQ(TLayoutDaFolha(Opcoes(GetParam().identificador)).CartoesPorPagina(),
                  GetParam().Etiquetas());
    }
}

INSTANTIATE_TEST_SUITE_P(Tabela, CadaModelo, ::testing::ValuesIn(ModelosDaFolha()),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter's name, so livre-a4 becomes livre_a4.
                             std::string nome;
                             for (const char c : std::string(info.param.identificador))
                                 nome += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return nome;
                         });

// The measures are written out here and not read from the table. They add up: two side margins of
// 4.7625, two steps of 69.85 and one width of 66.675 make the page's 215.9 mm.
TEST(Layout, APimaco6180IsTheMakersSheet) {
    const TLayoutDaFolha layout(Opcoes("pimaco-6180"));
    EXPECT_DOUBLE_EQ(layout.LarguraDaPaginaMm(), 215.9);
    EXPECT_DOUBLE_EQ(layout.AlturaDaPaginaMm(), 279.4);
    ASSERT_EQ(layout.Colunas(), 3);
    ASSERT_EQ(layout.Linhas(), 10);
    const TRetanguloMm primeira = layout.Lugar(0).cartao;
    EXPECT_NEAR(primeira.x, 4.7625, 1e-9);
    EXPECT_NEAR(primeira.y, 12.7, 1e-9);
    EXPECT_NEAR(primeira.largura, 66.675, 1e-9);
    EXPECT_NEAR(primeira.altura, 25.4, 1e-9);
    // 4 % 3 and 4 / 3 are both 1, so x and y differ from the first label by one step each.
    const TRetanguloMm quinta = layout.Lugar(4).cartao; // second row, second column
    EXPECT_NEAR(quinta.x - primeira.x, 69.85, 1e-9);
    EXPECT_NEAR(quinta.y - primeira.y, 25.4, 1e-9);
    // A wide label: the code at its left, the caption beside it.
    const TLugarDoCartao lugar = layout.Lugar(0);
    // The box starts where the square ends, and the slack lets the strict comparison pass on
    // equality.
    EXPECT_LT(lugar.quadrado.x + lugar.quadrado.largura, lugar.caixaDaLegenda.x + kFolga);
    EXPECT_EQ(NomeDoModelo(*ProcurarModelo("pimaco-6180")),
              "Pimaco 6180 (Carta, 30 etiquetas de 66,7 × 25,4 mm)");
    EXPECT_EQ(NomeDoModelo(*ProcurarModelo("livre-a4")), "Folha livre A4");
    EXPECT_EQ(ModelosDaFolha()[0].identificador, std::string("livre-a4"));
    EXPECT_EQ(ModelosDaFolha()[1].identificador, std::string("livre-carta"));
}

TEST(Layout, OnAWideLabelTheCaptionStartsBesideTheCode) {
    for (const char* modelo : {"pimaco-6180", "pimaco-6183", "a4-63x38"}) {
        SCOPED_TRACE(modelo);
        const TLayoutDaFolha layout(Opcoes(modelo));
        const TLugarDoCartao lugar = layout.Lugar(0);
        const auto legenda = layout.Legenda(0, "Unidade 1 · Atendimento 12");
        ASSERT_TRUE(legenda);
        for (const TLinhaDaLegenda& linha : legenda->linhas)
            EXPECT_DOUBLE_EQ(linha.xMm, lugar.quadrado.x + lugar.quadrado.largura);
    }
}

TEST(Layout, ASquareLabelHasItsCaptionBelow) {
    const TLugarDoCartao lugar = TLayoutDaFolha(Opcoes("hisago-op3030")).Lugar(0);
    // The box starts at the square's lower edge, and the code is centred across the label, unlike
    // on a wide one.
    EXPECT_LE(lugar.quadrado.y + lugar.quadrado.altura, lugar.caixaDaLegenda.y + kFolga);
    EXPECT_NEAR(lugar.codigo.x + lugar.codigo.largura / 2,
                lugar.cartao.x + lugar.cartao.largura / 2, 1e-9);
}

TEST(Layout, TheFirstPlaceChosenStartsTheSheet) {
    TOpcoesDaFolha opcoes = Opcoes("pimaco-6180");
    opcoes.inicio = 7;
    const TLayoutDaFolha layout(opcoes);
    const TLayoutDaFolha inteira(Opcoes("pimaco-6180"));
    // --inicio=7 puts the first card in position 6, the first column of the third row, where the
    // seventh card of a full sheet goes.
    EXPECT_DOUBLE_EQ(layout.Lugar(0).cartao.x, inteira.Lugar(6).cartao.x);
    EXPECT_DOUBLE_EQ(layout.Lugar(0).cartao.y, inteira.Lugar(6).cartao.y);
    // Six places are skipped, so page 0 holds 30 - 6 = 24 cards, index 0 to 23, and the 25th opens
    // page 1 at its first place.
    EXPECT_EQ(layout.Lugar(23).pagina, 0);
    EXPECT_EQ(layout.Lugar(24).pagina, 1);
    EXPECT_DOUBLE_EQ(layout.Lugar(24).cartao.y, inteira.Lugar(0).cartao.y);
    EXPECT_EQ(layout.Paginas(24), 1);
    EXPECT_EQ(layout.Paginas(25), 2);
    EXPECT_EQ(layout.Recusa(), std::nullopt);
    // Building a layout whose first place is past the last does not throw; Recusa is what tells
    // it.
    opcoes.inicio = 31;
    EXPECT_EQ(TLayoutDaFolha(opcoes).Recusa(),
              "Opção inválida: \"--inicio=31\". --inicio aceita de 1 a 30 neste modelo (ex.: "
              "--inicio=7).");
}

TEST(Layout, PagesForACount) {
    const TLayoutDaFolha layout{TOpcoesDaFolha{}};
    // The counts below rest on 20 places a page and a start at the first one. 20 cards fill a page
    // without opening another: (0 + 20 + 19) / 20 is 1.
    ASSERT_EQ(layout.CartoesPorPagina(), 20);
    EXPECT_EQ(layout.Paginas(0), 0);
    EXPECT_EQ(layout.Paginas(1), 1);
    EXPECT_EQ(layout.Paginas(20), 1);
    EXPECT_EQ(layout.Paginas(21), 2);
    EXPECT_EQ(layout.Paginas(1000), 50);
}

// ------------------------------------------------------------- free sheets

struct TCasoDeFolha {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* nome;
    const char* modelo;
    double simboloMm;
    // Offsets move the grid after it is centred. The default A4 grid starts 14.14 mm from the
    // left; -10 leaves it at 4.14, so the left marks, which end 1 mm before it, fall wholly in the
    // printer's margin.
    double dx, dy;
    // A 140 mm code on A4 leaves 6.33 mm beside its card. The card fits, but its side marks are
    // cut to 1.33 mm, under the 3 required; a 130 mm code leaves 13.24 mm and whole side marks.
    bool marcas;
    // Expected even of a refused sheet, because the grid is counted before the offsets and has at
    // least one card: 180 mm still gives 1 by 1.
    int colunas, linhas;
    const char* recusa; // the start of the refusal; none: printable
};

class CadaFolhaLivre : public ::testing::TestWithParam<TCasoDeFolha> {
protected:
    TLayoutDaFolha Montar() const {
        TOpcoesDaFolha opcoes =
            Opcoes(GetParam().modelo, GetParam().simboloMm, GetParam().dx, GetParam().dy);
        opcoes.marcasDeCorte = GetParam().marcas;
        return TLayoutDaFolha(opcoes);
    }
};

TEST_P(CadaFolhaLivre, FitsThePrintableAreaOrIsRefused) {
    const TLayoutDaFolha layout = Montar();
    EXPECT_EQ(layout.Colunas(), GetParam().colunas);
    EXPECT_EQ(layout.Linhas(), GetParam().linhas);
    const auto recusa = layout.Recusa();
    if (GetParam().recusa == nullptr) {
        EXPECT_EQ(recusa, std::nullopt);
    } else {
        ASSERT_TRUE(recusa);
        // Only the start is compared, so a case can stop before the numbers or the advice that
        // ends the message; on failure the whole text is printed.
        EXPECT_EQ(recusa->substr(0, std::string(GetParam().recusa).size()), GetParam().recusa)
            << *recusa;
    }
}

// For every count of used cards on a page, the marks stay in the printable
// area and off every card, and each used card's corners are continued by a
// mark.
TEST_P(CadaFolhaLivre, CutMarksStayOffEveryCardAndOffThePrintersMargin) {
    const TLayoutDaFolha layout = Montar();
    if (layout.Recusa())
        return;
    for (int usados = 1; usados <= layout.CartoesPorPagina(); ++usados) {
        const auto marcas = layout.MarcasDeCorte(0, usados);
        EXPECT_EQ(marcas.empty(), !GetParam().marcas);
        for (const TSegmentoMm& m : marcas) {
            for (const double x : {m.x1, m.x2})
                EXPECT_TRUE(x >= 4 - kFolga && x <= layout.LarguraDaPaginaMm() - 4 + kFolga);
            for (const double y : {m.y1, m.y2})
                EXPECT_TRUE(y >= 4 - kFolga && y <= layout.AlturaDaPaginaMm() - 4 + kFolga);
            // Eleven points along the mark, 0.5 mm apart on a full 5 mm one, are tried against all
            // places, the unused ones included.
            for (int passo = 0; passo <= 10; ++passo) {
                const double x = m.x1 + (m.x2 - m.x1) * passo / 10;
                const double y = m.y1 + (m.y2 - m.y1) * passo / 10;
                for (int i = 0; i < layout.CartoesPorPagina(); ++i)
                    ASSERT_FALSE(DentroAberto(x, y, layout.Lugar(i).cartao))
                        << usados << " cards: a mark at " << x << ", " << y << " is over card "
                        << i;
            }
        }
        for (int i = 0; GetParam().marcas && i < usados; ++i) {
            const TRetanguloMm& c = layout.Lugar(i).cartao;
            // A vertical mark continues the card's side when it has the same x, wherever it stands
            // in y. Both its ends are built from one value, so x1 == x2 can be exact.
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
    // The second page of a sheet: marks for its own cards only.
    EXPECT_EQ(layout.MarcasDeCorte(1, layout.CartoesPorPagina() + 1).size(),
              GetParam().marcas ? 8u : 0u);
}

// The expected texts also show which check answers first. The Carta case moved by 10 mm fails on a
// caption box 3.64 mm from the right edge, before its marks are looked at. The pimaco-6180 case
// starts at -0.2375 mm, which puts the code at -0.2375 + 3.5034 = 3.27 mm; its quiet zone is off
// the paper too, but ink is checked before it.
INSTANTIATE_TEST_SUITE_P(
    Folhas, CadaFolhaLivre,
    ::testing::Values(
        TCasoDeFolha{"A4Default", "livre-a4", 30, 0, 0, true, 4, 5, nullptr},
        TCasoDeFolha{"CartaDefault", "livre-carta", 30, 0, 0, true, 4, 4, nullptr},
        TCasoDeFolha{"A4Smallest", "livre-a4", 15, 0, 0, true, 7, 8, nullptr},
        TCasoDeFolha{"A4LargestThatFits", "livre-a4", 130, 0, 0, true, 1, 1, nullptr},
        TCasoDeFolha{"A4LargestWithMarksInTheMargin", "livre-a4", 140, 0, 0, true, 1, 1,
                     "A folha não cabe na área que as impressoras imprimem: as marcas de corte"},
        TCasoDeFolha{"A4TooLarge", "livre-a4", 180, 0, 0, false, 1, 1,
                     "A folha não cabe na área que as impressoras imprimem: o cartão sairia pela "
                     "borda esquerda do papel."},
        TCasoDeFolha{"A4MovedALittle", "livre-a4", 30, -3, 3, true, 4, 5, nullptr},
        TCasoDeFolha{"A4MovedFarUpLeft", "livre-a4", 30, -10, -10, true, 4, 5,
                     "A folha não cabe na área que as impressoras imprimem: as marcas de corte"},
        TCasoDeFolha{"A4MovedFarUpLeftWithoutMarks", "livre-a4", 30, -10, -10, false, 4, 5,
                     nullptr},
        TCasoDeFolha{
            "CartaMovedFarDownRight", "livre-carta", 25, 10, 10, true, 5, 5,
            "A folha não cabe na área que as impressoras imprimem: a legenda ficaria a 3,"},
        TCasoDeFolha{"ALabelsQuietZoneOffThePaper", "pimaco-6183", 30, -5, 0, false, 2, 5,
                     "A folha não cabe no papel: a zona de silêncio do código sairia pela borda "
                     "esquerda."},
        TCasoDeFolha{"ALabelSheetMovedOffItsLabels", "pimaco-6180", 30, -5, 0, false, 3, 10,
                     "A folha não cabe na área que as impressoras imprimem: o código ficaria a 3,3 "
                     "mm da borda esquerda do papel, e nada é impresso a menos de 4 mm da borda."}),
    [](const auto& info) { return std::string(info.param.nome); });

// ---------------------------------------------------------------- captions

// The caption's lines fit the place's box in the font's own measure.
void EsperarDentroDaCaixa(const TLegendaDoCartao& legenda, const TRetanguloMm& caixa) {
    const TFonteDaLegenda& fonte = TFonteDaLegenda::Embutida();
    const double corpo = legenda.corpoPt * kMmPorPt;
    for (const TLinhaDaLegenda& linha : legenda.linhas) {
        EXPECT_GE(linha.xMm, caixa.x - kFolga);
        EXPECT_LE(linha.xMm + fonte.LarguraEm(linha.texto) * corpo, caixa.x + caixa.largura + 1e-6);
        // A line is taken to reach from an ascent above its baseline to a descent below it, and
        // both ends must stay in the box.
        EXPECT_GE(linha.baseMm - fonte.Ascendente() * corpo, caixa.y - 1e-6);
        EXPECT_LE(linha.baseMm + fonte.Descendente() * corpo, caixa.y + caixa.altura + 1e-6);
    }
}

struct TCasoDeLegenda {
    const char* nome;
    const char* modelo;
    std::string texto;
    int linhas; // 0: fits no card
    // Bounds of the size in points: 8 and 8 ask for no shrinking, 6 and 7.9 for a caption that had
    // to shrink.
    double menorCorpo, maiorCorpo;
};

class LegendaNoCartao : public ::testing::TestWithParam<TCasoDeLegenda> {};

TEST_P(LegendaNoCartao, FullSizeInOneLineElseTwoElseShrunkToSixPoints) {
    const TLayoutDaFolha layout(Opcoes(GetParam().modelo));
    const auto legenda = layout.Legenda(3, GetParam().texto);
    if (GetParam().linhas == 0) {
        EXPECT_EQ(legenda, std::nullopt);
        return;
    }
    ASSERT_TRUE(legenda);
    ASSERT_EQ(static_cast<int>(legenda->linhas.size()), GetParam().linhas);
    EXPECT_GE(legenda->corpoPt, GetParam().menorCorpo);
    EXPECT_LE(legenda->corpoPt, GetParam().maiorCorpo);
    // The break uses up one space, so the lines joined by a space must give the text back with
    // nothing lost.
    std::string junto;
    for (const TLinhaDaLegenda& linha : legenda->linhas)
        junto += (junto.empty() ? "" : " ") + linha.texto;
    EXPECT_EQ(junto, GetParam().texto);
    EsperarDentroDaCaixa(*legenda, layout.Lugar(3).caixaDaLegenda);
}

INSTANTIATE_TEST_SUITE_P(
    Legendas, LegendaNoCartao,
    ::testing::Values(
        TCasoDeLegenda{"DefaultInOneLine", "livre-a4", "Unidade 1 · Atendimento 12", 1, 8, 8},
        TCasoDeLegenda{"LongUnitAndNumberInTwoLines", "livre-a4",
                       "Unidade 2147483647 · Atendimento 2147483647", 2, 8, 8},
        TCasoDeLegenda{"ADomainShrunkInTwoLines", "livre-a4",
                       "www.restaurante-do-porto.com.br · Mesa 120", 2, 6, 7.9},
        TCasoDeLegenda{"OneWordTooLongForAnyLine", "livre-a4",
                       "www.um-dominio-bem-comprido-demais-para-um-cartao-de-mesa.com.br", 0, 0, 0},
        TCasoDeLegenda{"BesideTheCodeOnAWideLabel", "pimaco-6180", "Unidade 1 · Atendimento 12", 2,
                       8, 8},
        TCasoDeLegenda{"NotLettersOfTheCodePage", "livre-a4", "Mesa 12 · 日本 · Αθήνα", 1, 8, 8},
        TCasoDeLegenda{"TooMuchForTwoLines", "hisago-op3030",
                       "Unidade 1 · Atendimento 12 · www.example.com · Bem-vindo "
                       "ao restaurante",
                       0, 0, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

} // namespace
