/*
 * Checks how an address's text is split back into domain, port, unit and number when the image's
 * name settles where the domain ends, and how a port is guessed when no domain is known. The
 * accepted rows take their expected parts from EnderecoDoCartao, so the writer and the reader are
 * run against each other; the refused rows expect nothing. The guess has its own test on plain
 * texts.
 */
#include "folha/EnderecoDoCartao.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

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
    // An ASSERT, because the lines below dereference both optionals. Past it both are filled or
    // both are empty, so looking at lido alone is enough.
    ASSERT_EQ(lido.has_value(), GetParam().lido.has_value());
    if (!lido)
        return;
    // The text expected is the row's input itself. The texto that Partes builds is not compared,
    // so the rows pin the split into parts.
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

// A port is kept as typed (" 81/x" keeps its blank and slash), but one that is only a blank is
// refused, as is a number with a leading zero: und=01 would be written und=1. A negative number
// such as atd=-4 is read. The row's name becomes the test's name, so it must be unique and hold
// only letters and digits.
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
        TCasoDeEndereco{"APortAsTypedWithItsBlankAndSlash",
                        "http://abc: 81/x/mesavia.html?und=2&atd=15", "abc",
                        Partes("abc", " 81/x", 2, 15)},
        TCasoDeEndereco{"AnEmptyDomain", "http://:81/mesavia.html?und=0&atd=-4", "",
                        Partes("", "81", 0, -4)},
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
    // With two colons the last one counts: "a:b:81" gives 81, not "b:81".
    EXPECT_EQ(PortaAparente("http://a:b:81/mesavia.html?und=1&atd=2"), "81");
    EXPECT_EQ(PortaAparente("http://outro.com.br/mesavia.html?und=1&atd=2"), "");
    // What follows the last colon here is not digits, so the answer is empty rather than a piece
    // of the domain.
    EXPECT_EQ(PortaAparente("http://mesa:日本.jp/mesavia.html?und=1&atd=2"), "");
    EXPECT_EQ(PortaAparente("Atendimento 15"), "");
}

} // namespace
