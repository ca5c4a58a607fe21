#include "folha/ListaDosCartoes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TCartao Cartao(const std::string& arquivo, const std::string& dominio, std::int32_t atendimento) {
    return {{dominio, 4, atendimento},
            TGradeDeModulos(21, std::vector<std::uint8_t>(21 * 21)),
            arquivo,
            EnderecoDoCartao(dominio, "81", 4, atendimento)};
}

std::string Texto(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

TEST(CardList, MarkHeaderAndOneRowPerCardWithItsPageAndPlace) {
    std::vector<TCartao> cartoes;
    // 30 cards on an A4 page by default: the 31st starts page 2 at place 1.
    for (int n = 1; n <= 32; ++n)
        cartoes.push_back(Cartao("abc_U0000004A" + std::string(n < 10 ? "000000" : "00000") +
                                     std::to_string(n) + ".bmp",
                                 "abc", n));
    const std::string lista = Texto(ListaDosCartoes(cartoes, TLayoutDaFolha(TOpcoesDaFolha{})));

    const std::string inicio =
        "\xEF\xBB\xBF"
        "arquivo;unidade;atendimento;endereco;pagina;posicao\r\n"
        "abc_U0000004A0000001.bmp;4;1;http://abc:81/mesavia.html?und=4&atd=1;"
        "1;1\r\n"
        "abc_U0000004A0000002.bmp;4;2;http://abc:81/mesavia.html?und=4&atd=2;"
        "1;2\r\n";
    EXPECT_EQ(lista.substr(0, inicio.size()), inicio);
    const std::string fim =
        "abc_U0000004A0000030.bmp;4;30;http://abc:81/mesavia.html?und=4&atd=30;1;30\r\n"
        "abc_U0000004A0000031.bmp;4;31;http://abc:81/mesavia.html?und=4&atd=31;2;1\r\n"
        "abc_U0000004A0000032.bmp;4;32;http://abc:81/mesavia.html?und=4&atd=32;2;2\r\n";
    ASSERT_GE(lista.size(), fim.size());
    EXPECT_EQ(lista.substr(lista.size() - fim.size()), fim);
    // 33 lines, every one ended by CRLF and by nothing else.
    std::size_t finais = 0;
    for (std::size_t i = 0; i < lista.size(); ++i)
        if (lista[i] == '\n') {
            ASSERT_GT(i, 0u);
            EXPECT_EQ(lista[i - 1], '\r');
            ++finais;
        }
    EXPECT_EQ(finais, 33u);
}

TEST(CardList, AFieldWithASeparatorOrAQuoteIsQuoted) {
    const std::string lista = Texto(ListaDosCartoes(
        {Cartao("a;b\"c_U0000004A0000001.bmp", "a;b\"c", 1)}, TLayoutDaFolha(TOpcoesDaFolha{})));
    EXPECT_EQ(lista.substr(lista.find("\r\n") + 2),
              "\"a;b\"\"c_U0000004A0000001.bmp\";4;1;"
              "\"http://a;b\"\"c:81/mesavia.html?und=4&atd=1\";1;1\r\n");
}

} // namespace
