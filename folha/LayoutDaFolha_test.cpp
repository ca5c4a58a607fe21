/*
 * Checks the computed sheet geometry against rules written out again here, without painting a
 * page. Small helpers build options and numbered cards, and compare rectangles in millimetres with
 * a tiny tolerance. A test makes a layout from options and cards, then reads places, text lines,
 * cut marks or the refusal back from it. Text ink is measured anew from the font outlines, so the
 * expected boxes do not come from the layout's own blocks. Parameterised suites repeat the checks
 * over the table of models, the free-sheet settings and the captions, while single tests pin exact
 * numbers for chosen sheets. The layout takes its sizes from the whole batch, so the range of card
 * numbers a test builds is part of what it checks.
 */
#include "folha/LayoutDaFolha.h"

#include "folha/FonteDaLegenda.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// Millimetres of rounding allowed in comparisons. Neighbouring cards share an edge, so without it
// a last-digit difference in a sum would count as an overlap.
constexpr double kFolga = 1e-9;
// An inch is 25.4 mm and 72 points, so 8 pt is about 2.82 mm.
constexpr double kMmPorPt = 25.4 / 72;

// The size given here does not decide every sheet's code: a pimaco-6180 label is only 25.4 mm
// high, so the default 30 cannot hold there, and the tests read the real side from CodigoMm().
TOpcoesDaFolha Opcoes(const std::string& modelo, double simboloMm = 30, double dx = 0,
                      double dy = 0) {
    TOpcoesDaFolha opcoes;
    opcoes.modelo = modelo;
    opcoes.simboloMm = simboloMm;
    opcoes.deslocamentoXMm = dx;
    opcoes.deslocamentoYMm = dy;
    return opcoes;
}

// True when `dentro` keeps at least `margem` from each side of `fora`; touching that limit passes.
// With a 10 mm wide `fora` at 0 and a margin of 2, `dentro` may span 2 to 8. A negative margin
// widens `fora` instead.
bool Contem(const TRetanguloMm& fora, const TRetanguloMm& dentro, double margem = 0) {
    return dentro.x >= fora.x + margem - kFolga && dentro.y >= fora.y + margem - kFolga &&
           dentro.x + dentro.largura <= fora.x + fora.largura - margem + kFolga &&
           dentro.y + dentro.altura <= fora.y + fora.altura - margem + kFolga;
}

// Being apart along one axis is enough, and rectangles that share an edge count as apart, as cards
// of a free sheet do.
bool Separados(const TRetanguloMm& a, const TRetanguloMm& b) {
    return a.x >= b.x + b.largura - kFolga || b.x >= a.x + a.largura - kFolga ||
           a.y >= b.y + b.altura - kFolga || b.y >= a.y + a.altura - kFolga;
}

// The comparisons are strict, with no tolerance, so a point on the edge is outside. A cut mark may
// therefore touch a card's corner or run in line with its edge.
bool DentroAberto(double x, double y, const TRetanguloMm& r) {
    return x > r.x && x < r.x + r.largura && y > r.y && y < r.y + r.altura;
}

// Cards of unit 3 numbered from `primeiro` to `ultimo`, their codes of that
// many modules (33: the batch's version 4).
std::vector<TCartao> Cartoes(std::int32_t primeiro, std::int32_t ultimo, int lado = 33) {
    // Both ends are included, so card n stands at index n - primeiro. The modules are left at zero
    // because these tests use the grid's side and not its pattern: the side sets how wide the
    // quiet zone must be.
    std::vector<TCartao> cartoes;
    for (std::int32_t n = primeiro; n <= ultimo; ++n)
        cartoes.push_back({TNomeDoAtendimento{"www.example.com", 3, n},
                           TGradeDeModulos(lado, std::vector<std::uint8_t>(
                                                     static_cast<std::size_t>(lado * lado))),
                           "", EnderecoDoCartao("www.example.com", "8682", 3, n)});
    return cartoes;
}

// The ink of a line of text, from the fonts' outlines.
TRetanguloMm TintaDaLinha(const TTextoNaPagina& t) {
    // The bold face has its own outlines, so the font must follow the line's `negrito` or the
    // widths would be wrong.
    const TFonteDaLegenda& fonte = TFonteDaLegenda::Do(t.negrito);
    const double corpo = t.corpoPt * kMmPorPt;
    const TTintaEm tinta = fonte.Tinta(t.texto);
    // Font measures are in ems, so multiplying by the size in millimetres gives lengths on the
    // page. y grows downwards: the ink's top is the baseline less the part above it. The rectangle
    // holds for an unturned line, which runs rightwards from xMm.
    return {t.xMm, t.baseMm - tinta.acima * corpo, fonte.LarguraEm(t.texto) * corpo,
            (tinta.acima + tinta.abaixo) * corpo};
}

// What each layout promises at its defaults with a title: the code's least
// side, the highlight's least size, and how far the ink keeps from the
// card's edge.
struct TPromessa {
    // The code's side and the border are in millimetres, the highlight in points.
    double codigo, destaque, borda;
};

TPromessa PromessaDo(const TModeloDaFolha& modelo) {
    const std::string id = modelo.identificador;
    if (modelo.Livre())
        return {30, 14, 2};
    if (modelo.mesa)
        return {60, 48, 10};
    if (id == "pimaco-6183")
        return {40, 24, 1.5};
    if (id == "pimaco-6180" || id == "pimaco-6181")
        return {20, 14, 1.5};
    // Tells a nearly square label from a wide one. One as wide as it is high falls under the
    // limit; the 66.675 × 25.4 mm label does not, since 1.3 × 25.4 is 33.02. The identifiers with
    // figures of their own must be tested before this.
    if (modelo.larguraMm < 1.3 * modelo.alturaMm)
        return {13, 8, 3};
    return {20, 14, 1.5};
}

// Every layout of the table at its defaults: the places, what each holds and
// where, as the sheet is cut or peeled.
class CadaModelo : public ::testing::TestWithParam<TModeloDaFolha> {};

TEST_P(CadaModelo, PlacesHoldTheCodeAndTheTextsApartAndOnThePaper) {
    TOpcoesDaFolha opcoes = Opcoes(GetParam().identificador);
    // A title is set so that all three text blocks exist; the loop below requires each to have
    // some height.
    opcoes.titulo = "Restaurante";
    // Enough cards for every place of the first page to have one, as the loop indexes `cartoes` by
    // place. A sheet of 30 labels gets 100 cards, which also makes the sizes answer to a
    // three-digit number; the 40 alone cover the 20 places of a default free sheet.
    const std::vector<TCartao> cartoes = Cartoes(1, 2 * GetParam().Etiquetas() + 40);
    const TLayoutDaFolha layout(opcoes, cartoes);
    EXPECT_EQ(layout.Recusa(), std::nullopt);
    // The printable area starts 4 mm in from the top left and loses 4 mm on both sides, so an A4
    // page leaves 202 × 289 mm.
    const TRetanguloMm impressa{kAreaSemImpressaoMm, kAreaSemImpressaoMm,
                                layout.LarguraDaPaginaMm() - 2 * kAreaSemImpressaoMm,
                                layout.AlturaDaPaginaMm() - 2 * kAreaSemImpressaoMm};
    const TPromessa promessa = PromessaDo(GetParam());
    EXPECT_GE(layout.CodigoMm(), promessa.codigo - 1e-9);
    EXPECT_GE(layout.Texto(TParteDoTexto::Destaque).corpoPt, promessa.destaque - 1e-9);
    EXPECT_GE(layout.Texto(TParteDoTexto::Titulo).corpoPt, kCorpoDaLegendaPt - 1e-9);
    EXPECT_GE(layout.Texto(TParteDoTexto::Legenda).corpoPt, kCorpoDaLegendaPt - 1e-9);
    for (int i = 0; i < layout.CartoesPorPagina(); ++i) {
        SCOPED_TRACE(i);
        const TLugarDoCartao lugar = layout.Lugar(i);
        EXPECT_EQ(lugar.pagina, 0);
        // With 33 modules a side, a 30 mm code needs 4 × 30 / 33 = 3.64 mm clear on each side. The
        // check follows the code's real side, since it differs from sheet to sheet.
        const double codigo = lugar.codigo.largura;
        EXPECT_DOUBLE_EQ(lugar.codigo.altura, codigo);
        EXPECT_DOUBLE_EQ(codigo, layout.CodigoMm());
        // The quiet zone of 4 of the codes' modules around the code.
        EXPECT_TRUE(Contem(lugar.quadrado, lugar.codigo, 4 * codigo / 33 - 1e-6));
        // The square may reach the card's very edge, because its quiet zone is blank; only the
        // ink, checked next, has to keep the promised border.
        EXPECT_TRUE(Contem(lugar.cartao, lugar.quadrado));
        EXPECT_TRUE(Contem(lugar.cartao, lugar.codigo, promessa.borda));
        EXPECT_TRUE(Contem(lugar.cartao, lugar.caixaDosTextos, promessa.borda));
        for (const TRetanguloMm* bloco : {&lugar.titulo, &lugar.destaque, &lugar.legenda}) {
            EXPECT_GT(bloco->altura, 0);
            // Texts are kept off the whole square and not just the code, as ink in the quiet zone
            // would spoil the reading.
            EXPECT_TRUE(Separados(lugar.quadrado, *bloco));
        }
        // Only what carries ink is held to the printable area; the blank quiet zone may go beyond
        // it.
        EXPECT_TRUE(Contem(impressa, lugar.codigo));
        EXPECT_TRUE(Contem(impressa, lugar.caixaDosTextos));
        for (int j = 0; j < i; ++j)
            EXPECT_TRUE(Separados(lugar.cartao, layout.Lugar(j).cartao)) << "and " << j;
        // Every line's ink inside the texts' box, off the code's square.
        const auto textos = layout.Textos(i, cartoes[static_cast<std::size_t>(i)]);
        // One line for each of title, highlight and caption, and more when the sheet breaks a text
        // in two.
        EXPECT_GE(textos.size(), 3u);
        for (const TTextoNaPagina& texto : textos) {
            SCOPED_TRACE(texto.texto);
            // The negative margin widens the box by a millionth of a millimetre, since the ink is
            // worked out again here and may differ by rounding.
            EXPECT_TRUE(Contem(lugar.caixaDosTextos, TintaDaLinha(texto), -1e-6));
        }
    }
    // Indexes run on from page to page, so the first one past a full page opens page 1.
    EXPECT_EQ(layout.Lugar(layout.CartoesPorPagina()).pagina, 1);
}

TEST_P(CadaModelo, OfferedByItsIdentifierInAnyCase) {
    std::string identificador = GetParam().identificador;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF.
    for (char& c : identificador)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // An assertion that stops the test, as the next line dereferences the result.
    ASSERT_NE(ProcurarModelo(identificador), nullptr);
    EXPECT_EQ(ProcurarModelo(identificador)->identificador, std::string(GetParam().identificador));
    // A free sheet's count of cards follows from the code's size, so only label sheets are
    // compared with the table's count. No cards are passed, which shows that the grid of a label
    // sheet does not depend on them.
    if (!GetParam().Livre()) {
        EXPECT_EQ(TLayoutDaFolha(Opcoes(GetParam().identificador)).CartoesPorPagina(),
                  GetParam().Etiquetas());
    }
}

INSTANTIATE_TEST_SUITE_P(Tabela, CadaModelo, ::testing::ValuesIn(ModelosDaFolha()),
                         [](const auto& info) {
                             // Googletest accepts only letters, digits and underscores in these
                             // names, so "pimaco-6180" becomes "pimaco_6180". Two identifiers
                             // differing only in punctuation would clash.
                             std::string nome;
                             for (const char c : std::string(info.param.identificador))
                                 nome += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return nome;
                         });

TEST(Layout, APimaco6180IsTheMakersSheet) {
    const TLayoutDaFolha layout(Opcoes("pimaco-6180"), Cartoes(1, 30));
    EXPECT_DOUBLE_EQ(layout.LarguraDaPaginaMm(), 215.9);
    EXPECT_DOUBLE_EQ(layout.AlturaDaPaginaMm(), 279.4);
    ASSERT_EQ(layout.Colunas(), 3);
    ASSERT_EQ(layout.Linhas(), 10);
    const TRetanguloMm primeira = layout.Lugar(0).cartao;
    // The figures close on the page: 2 × 4.7625 + 2 × 69.85 + 66.675 = 215.9 mm across, and 2 ×
    // 12.7 + 10 × 25.4 = 279.4 mm down. Columns stand 3.175 mm apart while rows touch.
    EXPECT_NEAR(primeira.x, 4.7625, 1e-9);
    EXPECT_NEAR(primeira.y, 12.7, 1e-9);
    EXPECT_NEAR(primeira.largura, 66.675, 1e-9);
    EXPECT_NEAR(primeira.altura, 25.4, 1e-9);
    const TRetanguloMm quinta = layout.Lugar(4).cartao; // second row, second column
    EXPECT_NEAR(quinta.x - primeira.x, 69.85, 1e-9);
    EXPECT_NEAR(quinta.y - primeira.y, 25.4, 1e-9);
    // A wide label: the code at its left, the caption beside it.
    const TLugarDoCartao lugar = layout.Lugar(0);
    // The caption's box may begin exactly where the code's square ends, hence the tolerance.
    EXPECT_LT(lugar.quadrado.x + lugar.quadrado.largura, lugar.caixaDosTextos.x + kFolga);
    EXPECT_EQ(NomeDoModelo(*ProcurarModelo("pimaco-6180")),
              "Pimaco 6180 (Carta, 30 etiquetas de 66,7 × 25,4 mm)");
    EXPECT_EQ(NomeDoModelo(*ProcurarModelo("livre-a4")), "Folha livre A4");
    EXPECT_EQ(ModelosDaFolha()[0].identificador, std::string("livre-a4"));
    EXPECT_EQ(ModelosDaFolha()[1].identificador, std::string("livre-carta"));
}

TEST(Layout, OnAWideLabelTheTextsStartBesideTheCode) {
    const auto cartoes = Cartoes(1, 12);
    for (const char* modelo : {"pimaco-6180", "pimaco-6183", "a4-63x38", "mesa-a4"}) {
        SCOPED_TRACE(modelo);
        const TLayoutDaFolha layout(Opcoes(modelo), cartoes);
        const TLugarDoCartao lugar = layout.Lugar(0);
        const auto textos = layout.Textos(0, cartoes[0]);
        ASSERT_FALSE(textos.empty());
        // All lines share one left edge, the square's right side, so the quiet zone itself is the
        // gap between code and text.
        for (const TTextoNaPagina& texto : textos)
            EXPECT_DOUBLE_EQ(texto.xMm, lugar.quadrado.x + lugar.quadrado.largura);
        // The code as high as the label leaves it with its quiet zone: on a
        // label its square takes the label's height wherever the texts at
        // 8 pt fit beside it (more than 0.55 of the 63.5 mm label's width).
        EXPECT_NEAR(lugar.codigo.y - lugar.cartao.y,
                    lugar.cartao.y + lugar.cartao.altura - (lugar.codigo.y + lugar.codigo.altura),
                    1e-9);
        // The tent is left out because its square need not fill the height of the face.
        if (!layout.Mesa()) {
            EXPECT_NEAR(lugar.quadrado.altura, lugar.cartao.altura, 1e-9);
            for (const TParteDoTexto parte : {TParteDoTexto::Destaque, TParteDoTexto::Legenda})
                EXPECT_GE(layout.Texto(parte).corpoPt, 8 - 1e-9);
        }
    }
}

// A square label's ink, code and texts, centred both ways and 3 mm or more
// from its edge.
TEST(Layout, ASquareLabelIsCentredBothWays) {
    const auto cartoes = Cartoes(1, 48);
    for (const char* modelo : {"hisago-op3030", "endisch-6503333"}) {
        SCOPED_TRACE(modelo);
        const TLayoutDaFolha layout(Opcoes(modelo), cartoes);
        const TLugarDoCartao lugar = layout.Lugar(0);
        // Grows from the code to cover every line's ink. It is this real ink that must be centred,
        // not the text blocks, and the blank quiet zone is left out of it too.
        double topo = lugar.codigo.y, base = lugar.codigo.y + lugar.codigo.altura;
        for (const TTextoNaPagina& texto : layout.Textos(0, cartoes[0])) {
            const TRetanguloMm tinta = TintaDaLinha(texto);
            topo = std::min(topo, tinta.y);
            base = std::max(base, tinta.y + tinta.altura);
            EXPECT_NEAR(tinta.x + tinta.largura / 2, lugar.cartao.x + lugar.cartao.largura / 2,
                        1e-9);
        }
        EXPECT_GE(topo - lugar.cartao.y, 3 - 1e-9);
        // Equal gaps above and below the ink. The tolerance is looser than for the sides, as the
        // heights add up several measures from the font outlines.
        EXPECT_NEAR(topo - lugar.cartao.y, lugar.cartao.y + lugar.cartao.altura - base, 1e-6);
        EXPECT_NEAR(lugar.codigo.x + lugar.codigo.largura / 2,
                    lugar.cartao.x + lugar.cartao.largura / 2, 1e-9);
    }
}

// The tent's face is the page's lower half; turned, it is the upper one.
TEST(Layout, ATableTentHasOneCardAPageFoldedInTheMiddle) {
    const TLayoutDaFolha layout(Opcoes("mesa-a4"), Cartoes(1, 2));
    EXPECT_EQ(layout.CartoesPorPagina(), 1);
    EXPECT_TRUE(layout.Mesa());
    const TLugarDoCartao lugar = layout.Lugar(0);
    // The face begins right at the fold, 148.5 mm down an A4 page.
    EXPECT_DOUBLE_EQ(lugar.cartao.y, 297.0 / 2);
    ASSERT_TRUE(layout.Dobra());
    EXPECT_DOUBLE_EQ(layout.Dobra()->y1, 297.0 / 2);
    const TRetanguloMm girado = layout.Girado(lugar.codigo);
    // A half turn about the page's centre swaps left with right and top with bottom, so the turned
    // left side comes from the old right side: 60 mm wide at x 20 lands at 210 - 20 - 60 = 130.
    // Likewise the old top gives the turned bottom. The offsets are zero here; otherwise the
    // centre would move with them.
    EXPECT_NEAR(girado.x, 210 - lugar.codigo.x - lugar.codigo.largura, 1e-9);
    EXPECT_NEAR(girado.y + girado.altura, 297 - lugar.codigo.y, 1e-9);
    EXPECT_FALSE(TLayoutDaFolha(Opcoes("livre-a4")).Dobra());
}

TEST(Layout, TheFirstPlaceChosenStartsTheSheet) {
    TOpcoesDaFolha opcoes = Opcoes("pimaco-6180");
    // Places count from 1 and indexes from 0, so starting at 7 shifts each index by 6: card 0
    // takes what is place 6 of a full sheet.
    opcoes.inicio = 7;
    const TLayoutDaFolha layout(opcoes);
    const TLayoutDaFolha inteira(Opcoes("pimaco-6180"));
    EXPECT_DOUBLE_EQ(layout.Lugar(0).cartao.x, inteira.Lugar(6).cartao.x);
    EXPECT_DOUBLE_EQ(layout.Lugar(0).cartao.y, inteira.Lugar(6).cartao.y);
    // 23 + 6 = 29 is the last of the 30 places counted from 0, and 24 + 6 = 30 opens the next page
    // at its first place: only the first page is short.
    EXPECT_EQ(layout.Lugar(23).pagina, 0);
    EXPECT_EQ(layout.Lugar(24).pagina, 1);
    EXPECT_DOUBLE_EQ(layout.Lugar(24).cartao.y, inteira.Lugar(0).cartao.y);
    // The skipped places count as taken: 24 + 6 fills one page exactly, and 25 + 6 = 31 needs a
    // second.
    EXPECT_EQ(layout.Paginas(24), 1);
    EXPECT_EQ(layout.Paginas(25), 2);
    EXPECT_EQ(layout.Recusa(), std::nullopt);
    // A start past the last label still builds a layout; the error comes out through Recusa(),
    // with the range of this model in its words.
    opcoes.inicio = 31;
    EXPECT_EQ(TLayoutDaFolha(opcoes).Recusa(),
              "Opção inválida: \"--inicio=31\". --inicio aceita de 1 a 30 neste modelo (ex.: "
              "--inicio=7).");
}

TEST(Layout, PagesForACount) {
    const TLayoutDaFolha layout(TOpcoesDaFolha{}, Cartoes(1, 20));
    // The counts below only make sense with 20 cards a page, so the test stops here if the default
    // options give another grid.
    ASSERT_EQ(layout.CartoesPorPagina(), 20);
    // An empty batch takes no page at all, not one blank page.
    EXPECT_EQ(layout.Paginas(0), 0);
    EXPECT_EQ(layout.Paginas(1), 1);
    EXPECT_EQ(layout.Paginas(20), 1);
    EXPECT_EQ(layout.Paginas(21), 2);
    EXPECT_EQ(layout.Paginas(1000), 50);
}

// ------------------------------------------------------------- free sheets

struct TCasoDeFolha {
    const char* nome;
    const char* modelo;
    double simboloMm;
    double dx, dy;
    bool marcas;
    // The grid expected with 33-module codes. At 30 mm the square is 30 + 2 × 3.64 = 37.27 mm, and
    // 2 mm on each side makes a card of 41.27: the 190 mm between the A4 margins hold 4. At 15 mm
    // the card is 22.64 wide and 8 fit. A code too large for the margins still counts as one by
    // one, and the refusal tells the rest.
    int colunas, linhas;
    const char* recusa; // the start of the refusal; none: printable
};

class CadaFolhaLivre : public ::testing::TestWithParam<TCasoDeFolha> {
protected:
    // Both tests of the suite build the sheet here, so the marks are checked on the same layout
    // whose grid and refusal are.
    TLayoutDaFolha Montar() const {
        TOpcoesDaFolha opcoes =
            Opcoes(GetParam().modelo, GetParam().simboloMm, GetParam().dx, GetParam().dy);
        opcoes.marcasDeCorte = GetParam().marcas;
        return TLayoutDaFolha(opcoes, Cartoes(1, 20));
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
        // Only the start is compared, so a case can leave out the end of a long message; the whole
        // text is printed on failure. A refusal shorter than the expected start fails too, as
        // substr then returns all of it.
        EXPECT_EQ(recusa->substr(0, std::string(GetParam().recusa).size()), GetParam().recusa)
            << *recusa;
    }
}

// For every count of used cards on a page, the marks stay in the printable
// area and off every card, and each used card's corners are continued by a
// mark.
TEST_P(CadaFolhaLivre, CutMarksStayOffEveryCardAndOffThePrintersMargin) {
    const TLayoutDaFolha layout = Montar();
    // A refused sheet has no marks worth checking; the other test already covers its refusal.
    if (layout.Recusa())
        return;
    for (int usados = 1; usados <= layout.CartoesPorPagina(); ++usados) {
        const auto marcas = layout.MarcasDeCorte(0, usados);
        // Even a single used card must bring marks when they are asked for, and none may appear
        // when they are not.
        EXPECT_EQ(marcas.empty(), !GetParam().marcas);
        for (const TSegmentoMm& m : marcas) {
            for (const double x : {m.x1, m.x2})
                EXPECT_TRUE(x >= 4 - kFolga && x <= layout.LarguraDaPaginaMm() - 4 + kFolga);
            for (const double y : {m.y1, m.y2})
                EXPECT_TRUE(y >= 4 - kFolga && y <= layout.AlturaDaPaginaMm() - 4 + kFolga);
            // Eleven points along the mark, both ends included, stand for the whole segment.
            for (int passo = 0; passo <= 10; ++passo) {
                const double x = m.x1 + (m.x2 - m.x1) * passo / 10;
                const double y = m.y1 + (m.y2 - m.y1) * passo / 10;
                // Goes through every place of the page and not just the used ones, so on a
                // part-filled page the marks may not cross the empty places either.
                for (int i = 0; i < layout.CartoesPorPagina(); ++i)
                    ASSERT_FALSE(DentroAberto(x, y, layout.Lugar(i).cartao))
                        << usados << " cards: a mark at " << x << ", " << y << " is over card "
                        << i;
            }
        }
        // The condition on `marcas` ends the loop at once on a sheet without marks, where there is
        // nothing to find.
        for (int i = 0; GetParam().marcas && i < usados; ++i) {
            const TRetanguloMm& c = layout.Lugar(i).cartao;
            // A card's left and right edges are continued by vertical marks, recognised by equal x
            // at both ends. One mark in line is enough, so cards of the same column can share it.
            for (const double x : {c.x, c.x + c.largura}) {
                bool marcado = false;
                for (const TSegmentoMm& m : marcas)
                    marcado = marcado || (m.x1 == m.x2 && std::abs(m.x1 - x) < 1e-9);
                EXPECT_TRUE(marcado) << usados << " cards: no mark continues x " << x;
            }
            // The same for the top and bottom edges, with horizontal marks.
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

INSTANTIATE_TEST_SUITE_P(
    Folhas, CadaFolhaLivre,
    ::testing::Values(
        TCasoDeFolha{"A4Default", "livre-a4", 30, 0, 0, true, 4, 5, nullptr},
        TCasoDeFolha{"CartaDefault", "livre-carta", 30, 0, 0, true, 4, 5, nullptr},
        TCasoDeFolha{"A4Smallest", "livre-a4", 15, 0, 0, true, 8, 8, nullptr},
        TCasoDeFolha{"A4LargestThatFits", "livre-a4", 130, 0, 0, true, 1, 1, nullptr},
        TCasoDeFolha{"A4LargestWithMarksInTheMargin", "livre-a4", 160, 0, 0, true, 1, 1,
                     "A folha não cabe na área que as impressoras imprimem: as marcas de corte"},
        TCasoDeFolha{"A4TooLarge", "livre-a4", 180, 0, 0, false, 1, 1,
                     "A folha não cabe na área que as impressoras imprimem: o cartão sairia pela "
                     "borda esquerda do papel."},
        TCasoDeFolha{"A4MovedALittle", "livre-a4", 30, -3, 3, true, 4, 5, nullptr},
        TCasoDeFolha{"A4MovedFarUpLeft", "livre-a4", 30, -10, -10, true, 4, 5,
                     "A folha não cabe na área que as impressoras imprimem: as marcas de corte"},
        TCasoDeFolha{"A4MovedFarUpLeftWithoutMarks", "livre-a4", 30, -10, -10, false, 4, 5,
                     nullptr},
        TCasoDeFolha{"CartaMovedFarDownRight", "livre-carta", 25, 10, 10, true, 5, 5,
                     "A folha não cabe na área que as impressoras imprimem: as marcas de corte"},
        TCasoDeFolha{"ALabelsQuietZoneOffThePaper", "pimaco-6183", 30, -5, 0, false, 2, 5,
                     "A folha não cabe no papel: a zona de silêncio do código sairia pela borda "
                     "esquerda."},
        TCasoDeFolha{"ALabelSheetMovedOffItsLabels", "pimaco-6180", 30, -5, 0, false, 3, 10,
                     "A folha não cabe na área que as impressoras imprimem: o código ficaria a 2,2 "
                     "mm da borda esquerda do papel, e nada é impresso a menos de 4 mm da borda."}),
    [](const auto& info) { return std::string(info.param.nome); });

// ------------------------------------------------------------------- texts

struct TCasoDeTexto {
    const char* nome;
    const char* modelo;
    // The words in braces are replaced by each card's own numbers, so the length of the caption
    // varies within a batch.
    std::string legenda;
    // The range matters where it crosses a change in digits, as 95 to 104 does: cards with short
    // and long numbers must still break alike.
    std::int32_t primeiro, ultimo;
    int linhas; // 0: fits no card
    // In points. Equal bounds ask for exactly that size; 6 to 7.9 asks for a caption that was
    // shrunk. Not read when `linhas` is 0.
    double menorCorpo, maiorCorpo;
};

class TextoNoCartao : public ::testing::TestWithParam<TCasoDeTexto> {};

// One size and one break for the whole sheet, where its longest text fits:
// the full size in one line, else two broken at " · " (which goes), else at
// a space, else shrunk to no less than 6 pt.
TEST_P(TextoNoCartao, OneSizeAndOneBreakForEveryCard) {
    TOpcoesDaFolha opcoes = Opcoes(GetParam().modelo);
    opcoes.legenda = GetParam().legenda;
    const auto cartoes = Cartoes(GetParam().primeiro, GetParam().ultimo);
    const TLayoutDaFolha layout(opcoes, cartoes);
    const TTextoDaFolha& legenda = layout.Texto(TParteDoTexto::Legenda);
    // A caption that fits nowhere must show in both places: the text's own flag and the refusal,
    // which names the option to change. There are no lines to compare after that.
    if (GetParam().linhas == 0) {
        EXPECT_FALSE(legenda.cabe);
        ASSERT_TRUE(layout.Recusa());
        EXPECT_TRUE(layout.Recusa()->starts_with("Opção inválida: \"--legenda="))
            << *layout.Recusa();
        return;
    }
    EXPECT_EQ(layout.Recusa(), std::nullopt);
    ASSERT_EQ(legenda.Linhas(), GetParam().linhas);
    EXPECT_GE(legenda.corpoPt, GetParam().menorCorpo);
    EXPECT_LE(legenda.corpoPt, GetParam().maiorCorpo);
    std::optional<std::string> primeiraLinha;
    for (std::size_t i = 0; i < cartoes.size(); ++i) {
        // Caption lines are told from the others by face and size: the highlight is bold, and the
        // options here set no title, which could share the caption's size.
        std::vector<std::string> linhas;
        for (const TTextoNaPagina& t : layout.Textos(static_cast<int>(i), cartoes[i]))
            if (!t.negrito && t.corpoPt == legenda.corpoPt)
                linhas.push_back(t.texto);
        ASSERT_EQ(static_cast<int>(linhas.size()), GetParam().linhas) << i;
        // The first line is the same words on every card: the break did not move.
        if (GetParam().linhas == 2 && GetParam().legenda.starts_with("Unidade")) {
            // The cards are all of unit 3, so only the second line changes from card to card. The
            // separator at the break is gone from both lines.
            EXPECT_EQ(linhas[0], "Unidade 3");
            EXPECT_TRUE(linhas[1].starts_with("Atendimento ")) << linhas[1];
        }
        if (!primeiraLinha)
            primeiraLinha = linhas[0];
    }
}

// A text has two lines at most, and breaks only at a space or a separator. The long domain offers
// neither, so shrinking is all that is left and it fits no card; the last caption offers several,
// but any one break still leaves too much for the small label.
INSTANTIATE_TEST_SUITE_P(
    Textos, TextoNoCartao,
    ::testing::Values(
        TCasoDeTexto{"DefaultOnTheFreeSheetFrom99To100", "livre-a4",
                     "Unidade {unidade} · Atendimento {atendimento}", 95, 104, 2, 8, 8},
        TCasoDeTexto{"DefaultOnA6180From9To10", "pimaco-6180",
                     "Unidade {unidade} · Atendimento {atendimento}", 1, 30, 2, 8, 8},
        TCasoDeTexto{"ShortInOneLine", "livre-a4", "Mesa {atendimento}", 1, 20, 1, 8, 8},
        TCasoDeTexto{"ADomainShrunkInTwoLines", "livre-a4",
                     "www.restaurante-do-porto.com.br · Mesa {atendimento}", 1, 20, 2, 6, 7.9},
        TCasoDeTexto{"OneWordTooLongForAnyLine", "livre-a4",
                     "www.um-dominio-bem-comprido-demais-para-um-cartao-de-mesa.com.br", 1, 4, 0, 0,
                     0},
        TCasoDeTexto{"NotLettersOfTheCodePage", "livre-a4", "Mesa {atendimento} · 日本", 1, 4, 1, 8,
                     8},
        TCasoDeTexto{"TooMuchForTwoLines", "hisago-op3030",
                     "Unidade {unidade} · Atendimento {atendimento} · www.example.com · Bem-vindo "
                     "ao restaurante",
                     1, 4, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(Layout, TheHighlightIsBoldAndAsLargeAsItsBandAllows) {
    // The batch goes up to 1000 because the highlight's size comes from the longest number; a
    // shorter batch could give a larger size.
    const auto cartoes = Cartoes(1, 1000);
    const TLayoutDaFolha layout(Opcoes("pimaco-6183"), cartoes);
    const TTextoDaFolha& destaque = layout.Texto(TParteDoTexto::Destaque);
    EXPECT_TRUE(destaque.negrito);
    EXPECT_GE(destaque.corpoPt, 24);
    // The widest number ("1000") fills the band's width or its height.
    const TLugarDoCartao lugar = layout.Lugar(0);
    const double largura =
        TFonteDaLegenda::Negrita().LarguraEm("1000") * destaque.corpoPt * kMmPorPt;
    // The size grows until either the width or the height stops it, and which one does depends on
    // the font's proportions, so either is accepted.
    EXPECT_TRUE(std::abs(largura - lugar.destaque.largura) < 1e-6 ||
                destaque.AlturaMm() > lugar.caixaDosTextos.altura - 2 * 3.3)
        << largura << " of " << lugar.destaque.largura;
    // Numbers start at 1, so index 999 is card 1000, the widest one. It must come out whole, on a
    // single bold line.
    const auto textos = layout.Textos(999, cartoes[999]);
    EXPECT_TRUE(std::any_of(textos.begin(), textos.end(), [](const TTextoNaPagina& t) {
        return t.negrito && t.texto == "1000";
    }));
}

} // namespace
