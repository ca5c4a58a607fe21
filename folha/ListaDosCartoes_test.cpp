#include "folha/ListaDosCartoes.h"

#include "vcl/core/SysUtils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Unit 4 and port 81 are fixed here and repeated in Linha. The module grid is a blank 21 by 21,
// since the list reads nothing from it.
TCartao Cartao(const std::string& arquivo, const std::string& dominio, std::int32_t atendimento) {
    return {{dominio, 4, atendimento},
            TGradeDeModulos(21, std::vector<std::uint8_t>(21 * 21)),
            arquivo,
            EnderecoDoCartao(dominio, "81", 4, atendimento)};
}

std::string Texto(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The number n appears three times: padded to seven digits in the file name, as the card's number,
// and as atd in the address.
std::string Linha(int n, int pagina, int lugar) {
    return vcl::Format(
        "abc_U0000004A%.7d.bmp;4;%d;http://abc:81/mesavia.html?und=4&atd=%d;%d;%d\r\n", n, n, n,
        pagina, lugar);
}

std::vector<TCartao> Cartoes(int quantos) {
    std::vector<TCartao> cartoes;
    for (int n = 1; n <= quantos; ++n)
        cartoes.push_back(Cartao(vcl::Format("abc_U0000004A%.7d.bmp", n), "abc", n));
    return cartoes;
}

TEST(ListaDeCartoes, MarkHeaderAndOneRowPerCardWithItsPageAndPlace) {
    const TLayoutDaFolha layout(TOpcoesDaFolha{});
    const int porPagina = layout.CartoesPorPagina();
    // Two cards beyond a full page show that the place restarts at 1 and then goes on to 2.
    const std::string lista = Texto(ListaDosCartoes(Cartoes(porPagina + 2), layout));

    const std::string inicio = "\xEF\xBB\xBF"
                               "arquivo;unidade;atendimento;endereco;pagina;posicao\r\n" +
                               Linha(1, 1, 1) + Linha(2, 1, 2);
    EXPECT_EQ(lista.substr(0, inicio.size()), inicio);
    // The page's last card, then the next page from place 1.
    const std::string fim =
        Linha(porPagina, 1, porPagina) + Linha(porPagina + 1, 2, 1) + Linha(porPagina + 2, 2, 2);
    ASSERT_GE(lista.size(), fim.size());
    EXPECT_EQ(lista.substr(lista.size() - fim.size()), fim);
    // A line per card and the header, every one ended by CRLF and by nothing else.
    std::size_t finais = 0;
    for (std::size_t i = 0; i < lista.size(); ++i)
        if (lista[i] == '\n') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(lista[i - 1], '\r');
            ++finais;
        }
    // The porPagina + 2 cards and the header give porPagina + 3 line ends.
    EXPECT_EQ(finais, static_cast<std::size_t>(porPagina + 3));
}

// On a label sheet begun at its 7th label, the places are the labels' own:
// the first card is on label 7, the next page starts again at 1.
TEST(ListaDeCartoes, PlacesAreTheLabelsCountedFromTheSheetsFirst) {
    const TLayoutDaFolha layout(LerOpcoes({"--modelo=pimaco-6180", "--inicio=7"}));
    const int porPagina = layout.CartoesPorPagina();
    const int primeiraPagina = porPagina - 6;
    const std::string lista = Texto(ListaDosCartoes(Cartoes(primeiraPagina + 1), layout));
    EXPECT_NE(lista.find("\r\n" + Linha(1, 1, 7) + Linha(2, 1, 8)), std::string::npos);
    EXPECT_TRUE(
        lista.ends_with(Linha(primeiraPagina, 1, porPagina) + Linha(primeiraPagina + 1, 2, 1)));
}

// A name that begins as a formula does stays text in a spreadsheet.
TEST(ListaDeCartoes, AFieldThatBeginsAsAFormulaGetsAnApostrophe) {
    for (const std::string inicio : {"=", "+", "-", "@", "\t", "\r"}) {
        const std::string dominio = inicio + "1+1";
        const std::string arquivo = dominio + "_U0000004A0000001.bmp";
        const std::string lista =
            Texto(ListaDosCartoes({Cartao(arquivo, dominio, 1)}, TLayoutDaFolha(TOpcoesDaFolha{})));
        const std::string campo = inicio == "\r" ? "\"'" + arquivo + "\"" : "'" + arquivo;
        EXPECT_EQ(lista.substr(lista.find("\r\n") + 2, campo.size() + 3), campo + ";4;") << lista;
    }
    // Only at the start.
    const std::string lista = Texto(ListaDosCartoes({Cartao("a=b_U0000004A0000001.bmp", "a=b", 1)},
                                                    TLayoutDaFolha(TOpcoesDaFolha{})));
    EXPECT_EQ(lista.substr(lista.find("\r\n") + 2, 25), "a=b_U0000004A0000001.bmp;");
}

TEST(ListaDeCartoes, AFieldWithASeparatorOrAQuoteIsQuoted) {
    const std::string lista = Texto(ListaDosCartoes(
        {Cartao("a;b\"c_U0000004A0000001.bmp", "a;b\"c", 1)}, TLayoutDaFolha(TOpcoesDaFolha{})));
    // Skips the mark and the header, leaving the single row.
    EXPECT_EQ(lista.substr(lista.find("\r\n") + 2),
              "\"a;b\"\"c_U0000004A0000001.bmp\";4;1;"
              "\"http://a;b\"\"c:81/mesavia.html?und=4&atd=1\";1;1\r\n");
}

} // namespace
