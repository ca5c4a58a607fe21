/*
 * Checks what printing decides before a job starts, without a real printer. Papers are plain
 * measurements, so a parameterised table can compare a layout and twelve cards with each paper and
 * expect either acceptance or part of a refusal. Two tests compare the ink's bounds with the
 * places the layout gives its cards. The last replaces the system's listing call, through a scoped
 * guard, to tell a failed listing from an empty one.
 */
#include "folha/ImpressaoDaFolha.h"

#include "folha/OpcoesDaFolha.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

namespace {

using testing::HasSubstr;

// Numbers run from 1, so zero cards gives an empty list. Each grid is 21 modules a side with every
// module set, which leaves no blank edge inside the code's square.
std::vector<TCartao> Cartoes(int quantos) {
    std::vector<TCartao> cartoes;
    for (std::int32_t n = 1; n <= quantos; ++n)
        cartoes.push_back({TNomeDoAtendimento{"abc", 4, n},
                           TGradeDeModulos(21, std::vector<std::uint8_t>(21 * 21, 1)), "abc.bmp",
                           EnderecoDoCartao("abc", "81", 4, n)});
    return cartoes;
}

// A paper of that size whose printable area leaves those margins.
TPapelDaImpressora Papel(double largura, double altura, double esquerda, double topo,
                         double direita, double baixo) {
    // The last two margins become a size: margins of 3 left and 17 right on 210 mm give x = 3 and
    // width 190, so printing ends at 193 mm.
    return {largura, altura, {esquerda, topo, largura - esquerda - direita, altura - topo - baixo}};
}

struct TPapelDoCaso {
    const char* caso;
    std::vector<std::string> opcoes;
    TPapelDaImpressora papel;
    // Empty when the paper must be accepted.
    std::optional<std::string> recusa; // a part of the refusal
};

class RecusaDoPapel : public testing::TestWithParam<TPapelDoCaso> {};

TEST_P(RecusaDoPapel, IsToldBeforeAnythingIsPrinted) {
    const TPapelDoCaso& caso = GetParam();
    const TLayoutDaFolha layout(LerOpcoes(caso.opcoes));
    // Twelve cards from --inicio=19 take places 19 to 30, which is how the bottom-margin case
    // leaves the sheet's first places empty.
    const auto recusa = RecusaDaImpressora(layout, Cartoes(12), caso.papel, "Recepção");
    if (!caso.recusa) {
        EXPECT_EQ(recusa, std::nullopt) << caso.caso;
        return;
    }
    // Fatal on purpose: the lines below dereference the refusal.
    ASSERT_TRUE(recusa) << caso.caso;
    EXPECT_THAT(*recusa, HasSubstr(*caso.recusa)) << caso.caso;
    EXPECT_THAT(*recusa, testing::EndsWith("\r\nNada foi impresso.")) << caso.caso;
}

INSTANTIATE_TEST_SUITE_P(
    Papeis, RecusaDoPapel,
    testing::Values(
        TPapelDoCaso{"A4, all printable", {}, Papel(210, 297, 0, 0, 0, 0), std::nullopt},
        TPapelDoCaso{"A4, a printer's 4 mm", {}, Papel(210, 297, 4, 4, 4, 4), std::nullopt},
        TPapelDoCaso{"Letter rounded to whole millimetres",
                     {"--modelo=pimaco-6180"},
                     Papel(216, 279, 0, 0, 0, 0),
                     std::nullopt},
        TPapelDoCaso{"A4 sheet on Letter",
                     {},
                     Papel(215.9, 279.4, 0, 0, 0, 0),
                     "A impressora \"Recepção\" está com papel de 215,9 × 279,4 mm, e a folha é "
                     "A4 (210,0 × 297,0 mm). Ponha nela papel A4 ou escolha outra impressora."},
        TPapelDoCaso{"Letter labels on A4",
                     {"--modelo=pimaco-6180"},
                     Papel(210, 297, 0, 0, 0, 0),
                     "e a folha é Carta (215,9 × 279,4 mm)"},
        TPapelDoCaso{"A4 on its side",
                     {},
                     Papel(297, 210, 0, 0, 0, 0),
                     "está com papel de 297,0 × 210,0 mm"},
        TPapelDoCaso{"20 mm all round",
                     {},
                     Papel(210, 297, 20, 20, 20, 20),
                     "A impressora \"Recepção\" não imprime a menos de 20,0 mm da borda esquerda "
                     "do papel, e a folha tem tinta a "},
        TPapelDoCaso{"only the top wide",
                     {"--modelo=pimaco-6180"},
                     Papel(215.9, 279.4, 3, 20, 3, 3),
                     "não imprime a menos de 20,0 mm da borda de cima do papel"},
        TPapelDoCaso{"only the bottom wide",
                     {"--modelo=pimaco-6180", "--inicio=19"},
                     Papel(215.9, 279.4, 3, 3, 3, 20),
                     "não imprime a menos de 20,0 mm da borda de baixo do papel"},
        TPapelDoCaso{"the right edge moved by the X offset",
                     {"--deslocamento-x=10", "--marcas=nao"},
                     Papel(210, 297, 3, 3, 17, 3),
                     "da borda direita do papel"}),
    [](const testing::TestParamInfo<TPapelDoCaso>& info) {
        // Test names take no spaces or punctuation, so "A4, a printer's 4 mm" becomes
        // "A4aprinters4mm". Two cases that differ only in punctuation would collide.
        std::string nome;
        for (const char c : std::string(info.param.caso))
            if (std::isalnum(static_cast<unsigned char>(c)))
                nome += c;
        return nome;
    });

TEST(TintaDaFolha, ReachesTheCutMarksOrStopsAtTheCodes) {
    const auto cartoes = Cartoes(3);
    const TLayoutDaFolha comMarcas(LerOpcoes({}));
    const TLayoutDaFolha semMarcas(LerOpcoes({"--marcas=nao", "--legenda=1"}));
    const auto comTinta = TintaDaFolha(comMarcas, cartoes);
    const auto semTinta = TintaDaFolha(semMarcas, cartoes);
    ASSERT_TRUE(comTinta && semTinta);
    // Cut marks lie outside the grid, ending 1 mm short of it, so the ink starts before the first
    // card.
    EXPECT_LT(comTinta->x, comMarcas.Lugar(0).cartao.x);
    EXPECT_LT(comTinta->y, comMarcas.Lugar(0).cartao.y);
    EXPECT_DOUBLE_EQ(semTinta->x, semMarcas.Lugar(0).codigo.x);
    EXPECT_DOUBLE_EQ(semTinta->y, semMarcas.Lugar(0).codigo.y);
    // The third card's code ends the ink only while all three cards share a row.
    EXPECT_DOUBLE_EQ(semTinta->x + semTinta->largura,
                     semMarcas.Lugar(2).codigo.x + semMarcas.Lugar(2).codigo.largura);
}

TEST(TintaDaFolha, NoCardsNoInk) {
    // No ink is an empty optional, not a zero-sized rectangle at the page's corner.
    EXPECT_EQ(TintaDaFolha(TLayoutDaFolha(LerOpcoes({"--marcas=nao"})), {}), std::nullopt);
}

// A stand-in for the system's listing: its first answer (the size asked
// with no room) and its second (the list itself).
struct TListagemDoCaso {
    const char* caso;
    DWORD erroDaMedida; // 0: answered, with no printers
    // Not reached when the size request fails for good; 0 then.
    DWORD erroDaLista;
};

TListadorDeImpressoras Listagem(const TListagemDoCaso& caso) {
    // The case is captured by value because the function outlives it: the last listing below is
    // built from a temporary. A null buffer marks the size request, and the 64 bytes it asks for
    // lead the caller to a second call.
    return [caso](DWORD, LPWSTR, DWORD, LPBYTE lista, DWORD, LPDWORD necessarios, LPDWORD quantas) {
        *quantas = 0;
        *necessarios = caso.erroDaMedida == 0 ? 0 : 64;
        SetLastError(lista == nullptr ? caso.erroDaMedida : caso.erroDaLista);
        return lista == nullptr ? caso.erroDaMedida == 0 : FALSE;
    };
}

TEST(Impressoras, AFailedListingIsToldWithTheSystemsReasonNotTakenForNone) {
    const TListagemDoCaso casos[] = {
        {"refused outright", ERROR_ACCESS_DENIED, 0},
        {"the list itself refused", ERROR_INSUFFICIENT_BUFFER, RPC_S_SERVER_UNAVAILABLE},
    };
    for (const TListagemDoCaso& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const TTrocaDoListadorDeImpressoras troca(Listagem(caso));
        const DWORD erro = caso.erroDaLista == 0 ? caso.erroDaMedida : caso.erroDaLista;
        try {
            Impressoras();
            // Reached only if nothing was thrown; it is not fatal, so the next case still runs.
            ADD_FAILURE() << "no refusal";
        } catch (const EFolhaNaoImpressa& recusa) {
            EXPECT_EQ(recusa.Message(),
                      "Não foi possível listar as impressoras deste computador.\r\n" +
                          vcl::Utf8SysErrorMessageTrimmed(erro) + ".");
        }
    }
    // The size request succeeds and needs 0 bytes: a true absence of printers, which gives an
    // empty list and no exception.
    const TTrocaDoListadorDeImpressoras nenhuma(Listagem({"none", 0, 0}));
    EXPECT_EQ(Impressoras(), std::vector<std::string>{});
}

} // namespace
