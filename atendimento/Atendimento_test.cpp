#include "atendimento/Atendimento.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace {

struct TCasoDoNome {
    const char* name;
    std::string dominio;
    std::int32_t unidade;
    std::int32_t atendimento;
};

class NomeIdaEVolta : public ::testing::TestWithParam<TCasoDoNome> {};

// Every name the batch writes reads back to the values it was made from.
TEST_P(NomeIdaEVolta, ReadsBackWhatTheBatchWrote) {
    const TCasoDoNome& c = GetParam();
    const std::string nome = NomeDoAtendimento(c.dominio, c.unidade, c.atendimento);
    const auto lido = LerNomeDoAtendimento(nome);
    ASSERT_TRUE(lido.has_value()) << nome;
    EXPECT_EQ(NomeDoAtendimento(lido->dominio, lido->unidade, lido->atendimento), nome);
    EXPECT_EQ(lido->unidade, c.unidade);
    EXPECT_EQ(lido->atendimento, c.atendimento);
}

INSTANTIATE_TEST_SUITE_P(Names, NomeIdaEVolta,
                         ::testing::Values(TCasoDoNome{"Plain", "www.example.com", 1, 12},
                                           TCasoDoNome{"PortInTheDomain", "abc:81", 2, 15},
                                           TCasoDoNome{"NegativeUnit", "abc", -5, 1},
                                           TCasoDoNome{"EightDigitUnit", "abc", 12345678, 1000000},
                                           TCasoDoNome{"LowestUnit", "abc", INT_MIN, 1},
                                           TCasoDoNome{"EmptyDomain", "", 0, 1},
                                           TCasoDoNome{"DomainHoldingTheMarks",
                                                       "x_U0000001A0000001", 3, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LeituraDoNome, TakesTheDomainAsTheNameHoldsIt) {
    const auto lido = LerNomeDoAtendimento("abc-81_U0000002A0000015.BMP");
    ASSERT_TRUE(lido.has_value());
    EXPECT_EQ(lido->dominio, "abc-81");
    EXPECT_EQ(lido->unidade, 2);
    EXPECT_EQ(lido->atendimento, 15);
}

class NomeRecusado : public ::testing::TestWithParam<const char*> {};

TEST_P(NomeRecusado, IsNotABatchName) {
    EXPECT_FALSE(LerNomeDoAtendimento(GetParam()).has_value()) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(Names, NomeRecusado,
                         ::testing::Values("expected.tsv", "abc_U0000001A0000001.png",
                                           "abc_U000001A0000001.bmp",   // six digits
                                           "abc_U00000001A0000001.bmp", // a zero too many
                                           "abc_U0000001B0000001.bmp", "abc_U0000001A.bmp",
                                           "abc_U+000001A0000001.bmp", "abc_U 000001A0000001.bmp",
                                           "abc_U9999999999A0000001.bmp", // beyond 32 bits
                                           "abcU0000001A0000001.bmp", ".bmp", ""));

struct TCasoDeEndereco {
    const char* nome;
    std::string texto;
    std::string dominioDoNome;
    // Nothing when the text is refused.
    std::optional<TEnderecoDoCartao> lido;
};

class EnderecoLido : public testing::TestWithParam<TCasoDeEndereco> {};

TEST_P(EnderecoLido, TellsTheDomainFromThePortByTheName) {
    const auto lido = LerEnderecoDoCartao(GetParam().texto, GetParam().dominioDoNome);
    ASSERT_EQ(lido.has_value(), GetParam().lido.has_value());
    if (!lido)
        return;
    EXPECT_EQ(lido->texto, GetParam().texto);
    EXPECT_EQ(lido->dominio, GetParam().lido->dominio);
    EXPECT_EQ(lido->porta, GetParam().lido->porta);
    EXPECT_EQ(lido->unidade, GetParam().lido->unidade);
    EXPECT_EQ(lido->atendimento, GetParam().lido->atendimento);
}

TEnderecoDoCartao Partes(std::string dominio, std::string porta, std::int32_t unidade,
                         std::int32_t atendimento) {
    return EnderecoDoCartao(dominio, porta, unidade, atendimento);
}

INSTANTIATE_TEST_SUITE_P(
    Enderecos, EnderecoLido,
    testing::Values(
        TCasoDeEndereco{"WithAPort", "http://www.example.com:8682/mesavia.html?und=1&atd=15",
                        "www.example.com", Partes("www.example.com", "8682", 1, 15)},
        TCasoDeEndereco{"WithoutAPort", "http://abc/mesavia.html?und=2&atd=15", "abc",
                        Partes("abc", "", 2, 15)},
        TCasoDeEndereco{"ADomainTypedWithItsColon", "http://abc:81/mesavia.html?und=2&atd=15",
                        "abc-81", Partes("abc:81", "", 2, 15)},
        TCasoDeEndereco{"TheSameTextUnderTheNameWithoutTheColon",
                        "http://abc:81/mesavia.html?und=2&atd=15", "abc",
                        Partes("abc", "81", 2, 15)},
        TCasoDeEndereco{"ADashThatIsADash", "http://mesa-via.com.br/mesavia.html?und=3&atd=1",
                        "mesa-via.com.br", Partes("mesa-via.com.br", "", 3, 1)},
        TCasoDeEndereco{"TheHighestPort", "http://abc:65535/mesavia.html?und=0&atd=-4", "abc",
                        Partes("abc", "65535", 0, -4)},
        TCasoDeEndereco{"ADomainOfLettersOfNoCodePage",
                        "http://café.日本:8682/mesavia.html?und=1&atd=1", "café.日本",
                        Partes("café.日本", "8682", 1, 1)},
        TCasoDeEndereco{"AnEmptyDomain", "http://:81/mesavia.html?und=0&atd=-4", "", std::nullopt},
        TCasoDeEndereco{"AnEmptyPort", "http://abc:/mesavia.html?und=1&atd=1", "abc", std::nullopt},
        TCasoDeEndereco{"APortOfZero", "http://abc:0/mesavia.html?und=1&atd=1", "abc",
                        std::nullopt},
        TCasoDeEndereco{"APortBeyond65535", "http://abc:65536/mesavia.html?und=1&atd=1", "abc",
                        std::nullopt},
        TCasoDeEndereco{"APortWithALeadingZero", "http://abc:08682/mesavia.html?und=1&atd=1", "abc",
                        std::nullopt},
        TCasoDeEndereco{"APortWithASign", "http://abc:+8682/mesavia.html?und=1&atd=1", "abc",
                        std::nullopt},
        TCasoDeEndereco{"APortWithABlank", "http://abc: 8682/mesavia.html?und=1&atd=1", "abc",
                        std::nullopt},
        TCasoDeEndereco{"APortWithAFragment", "http://abc:8682#/mesavia.html?und=1&atd=1", "abc",
                        std::nullopt},
        TCasoDeEndereco{"APortWithAQuery", "http://abc:8682?/mesavia.html?und=1&atd=1", "abc",
                        std::nullopt},
        TCasoDeEndereco{"APortWithAPath", "http://abc:8682/other/mesavia.html?und=1&atd=1", "abc",
                        std::nullopt},
        TCasoDeEndereco{"APortThatClimbsThePath", "http://abc:8682/../../mesavia.html?und=1&atd=1",
                        "abc", std::nullopt},
        TCasoDeEndereco{"ADoubleSlashBeforeThePage", "http://abc://mesavia.html?und=1&atd=1", "abc",
                        std::nullopt},
        TCasoDeEndereco{"EmptyUserinfoBeforeAnotherHost",
                        "http://mesa.example.com:@evil.example.org/mesavia.html?und=1&atd=1",
                        "mesa.example.com", std::nullopt},
        TCasoDeEndereco{"APortAsUserinfo",
                        "http://mesa.example.com:8682@evil.example.org/mesavia.html?und=1&atd=1",
                        "mesa.example.com", std::nullopt},
        TCasoDeEndereco{"AWordAsUserinfo",
                        "http://mesa.example.com:x@evil.example.org/mesavia.html?und=1&atd=1",
                        "mesa.example.com", std::nullopt},
        TCasoDeEndereco{"ABackslashBeforeTheUserinfo",
                        "http://mesa.example.com:8682\\@evil.example.org/mesavia.html?und=1&atd=1",
                        "mesa.example.com", std::nullopt},
        TCasoDeEndereco{"AnAtSignInTheDomain", "http://abc@evil/mesavia.html?und=1&atd=1",
                        "abc@evil", std::nullopt},
        TCasoDeEndereco{"ATypedColonAndAPort", "http://abc:81:90/mesavia.html?und=1&atd=1",
                        "abc-81", std::nullopt},
        TCasoDeEndereco{"SomethingBeforeTheAddress", " http://abc/mesavia.html?und=1&atd=1", "abc",
                        std::nullopt},
        TCasoDeEndereco{"AnotherDomain", "http://outro.com.br:8682/mesavia.html?und=1&atd=15",
                        "www.example.com", std::nullopt},
        TCasoDeEndereco{"ALongerDomainUnderAShorterName", "http://abcd/mesavia.html?und=1&atd=1",
                        "abc", std::nullopt},
        TCasoDeEndereco{"ADashWhereTheNameHasNone", "http://a-b/mesavia.html?und=1&atd=1", "a:b",
                        std::nullopt},
        TCasoDeEndereco{"ABlankPort", "http://abc: /mesavia.html?und=1&atd=1", "abc", std::nullopt},
        TCasoDeEndereco{"ANumberTheBatchDoesNotWrite", "http://abc/mesavia.html?und=01&atd=1",
                        "abc", std::nullopt},
        TCasoDeEndereco{"AnotherPage", "http://abc/outra.html?und=1&atd=1", "abc", std::nullopt},
        TCasoDeEndereco{"AnotherScheme", "https://abc/mesavia.html?und=1&atd=1", "abc",
                        std::nullopt},
        TCasoDeEndereco{"SomethingAfterTheNumber", "http://abc/mesavia.html?und=1&atd=1&x=2", "abc",
                        std::nullopt},
        TCasoDeEndereco{"NotAnAddress", "Atendimento 15", "abc", std::nullopt}),
    [](const auto& info) { return std::string(info.param.nome); });

TEST(PortaAparente, WhatFollowsTheLastColonBeforeThePage) {
    EXPECT_EQ(PortaAparente("http://outro.com.br:8682/mesavia.html?und=1&atd=2"), "8682");
    EXPECT_EQ(PortaAparente("http://a:b:81/mesavia.html?und=1&atd=2"), "81");
    EXPECT_EQ(PortaAparente("http://outro.com.br/mesavia.html?und=1&atd=2"), "");
    EXPECT_EQ(PortaAparente("http://mesa:日本.jp/mesavia.html?und=1&atd=2"), "");
    EXPECT_EQ(PortaAparente("http://mesa:08682/mesavia.html?und=1&atd=2"), "");
    EXPECT_EQ(PortaAparente("Atendimento 15"), "");
}

// The port text of a batch whose "Porta" was not a number, as the box names it.
TEST(PortaQueNaoENumero, IsThePortAsTheBatchWroteItForTheNamesDomain) {
    const std::string dominio = "mesa.example.com";
    for (const std::string porta :
         {"@evil.example.org", "8682@evil.example.org", "x@evil", "8682\\@evil", " 8682", "+8682",
          "08682", "8682#", "8682?", "8682/other", "8682/../..", "/", "0", "65536"}) {
        const std::string url = UrlDoAtendimento(dominio, porta, 1, 1);
        EXPECT_FALSE(LerEnderecoDoCartao(url, dominio)) << url;
        EXPECT_EQ(PortaQueNaoENumero(url, dominio), porta) << url;
    }
    // A number, no port, another domain or not the batch's address: no such port.
    EXPECT_EQ(PortaQueNaoENumero(UrlDoAtendimento(dominio, "8682", 1, 1), dominio), std::nullopt);
    EXPECT_EQ(PortaQueNaoENumero(UrlDoAtendimento(dominio, "", 1, 1), dominio), std::nullopt);
    EXPECT_EQ(PortaQueNaoENumero(UrlDoAtendimento("outro.org", "x", 1, 1), dominio), std::nullopt);
    EXPECT_EQ(PortaQueNaoENumero("http://mesa.example.com:x/mesavia.html?und=1&atd=01", dominio),
              std::nullopt);
}

TEST(PortaValida, IsOneTo65535InPlainDigits) {
    for (const char* porta : {"1", "80", "8682", "65535"})
        EXPECT_TRUE(PortaValida(porta)) << porta;
    for (const char* porta :
         {"", "0", "00", "080", "65536", "99999", "100000", "+1", "-1", " 1", "1 ", "８６", "1e3"})
        EXPECT_FALSE(PortaValida(porta)) << porta;
}

} // namespace
