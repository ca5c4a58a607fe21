#include "folha/EnderecoDoCartao.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct AddressCase {
    const char* name;
    std::string texto;
    std::string dominioDoNome;
    // Nothing when the text is refused.
    std::optional<TEnderecoDoCartao> lido;
};

class AddressRead : public testing::TestWithParam<AddressCase> {};

TEST_P(AddressRead, TellsTheDomainFromThePortByTheName) {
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
    Addresses, AddressRead,
    testing::Values(
        AddressCase{"WithAPort", "http://www.example.com:8682/mesavia.html?und=1&atd=15",
                    "www.example.com", Partes("www.example.com", "8682", 1, 15)},
        AddressCase{"WithoutAPort", "http://abc/mesavia.html?und=2&atd=15", "abc",
                    Partes("abc", "", 2, 15)},
        AddressCase{"ADomainTypedWithItsColon", "http://abc:81/mesavia.html?und=2&atd=15", "abc-81",
                    Partes("abc:81", "", 2, 15)},
        AddressCase{"TheSameTextUnderTheNameWithoutTheColon",
                    "http://abc:81/mesavia.html?und=2&atd=15", "abc", Partes("abc", "81", 2, 15)},
        AddressCase{"ADashThatIsADash", "http://mesa-via.com.br/mesavia.html?und=3&atd=1",
                    "mesa-via.com.br", Partes("mesa-via.com.br", "", 3, 1)},
        AddressCase{"APortAsTypedWithItsBlankAndSlash",
                    "http://abc: 81/x/mesavia.html?und=2&atd=15", "abc",
                    Partes("abc", " 81/x", 2, 15)},
        AddressCase{"AnEmptyDomain", "http://:81/mesavia.html?und=0&atd=-4", "",
                    Partes("", "81", 0, -4)},
        AddressCase{"AnotherDomain", "http://outro.com.br:8682/mesavia.html?und=1&atd=15",
                    "www.example.com", std::nullopt},
        AddressCase{"ALongerDomainUnderAShorterName", "http://abcd/mesavia.html?und=1&atd=1", "abc",
                    std::nullopt},
        AddressCase{"ADashWhereTheNameHasNone", "http://a-b/mesavia.html?und=1&atd=1", "a:b",
                    std::nullopt},
        AddressCase{"ABlankPort", "http://abc: /mesavia.html?und=1&atd=1", "abc", std::nullopt},
        AddressCase{"ANumberTheBatchDoesNotWrite", "http://abc/mesavia.html?und=01&atd=1", "abc",
                    std::nullopt},
        AddressCase{"AnotherPage", "http://abc/outra.html?und=1&atd=1", "abc", std::nullopt},
        AddressCase{"AnotherScheme", "https://abc/mesavia.html?und=1&atd=1", "abc", std::nullopt},
        AddressCase{"SomethingAfterTheNumber", "http://abc/mesavia.html?und=1&atd=1&x=2", "abc",
                    std::nullopt},
        AddressCase{"NotAnAddress", "Atendimento 15", "abc", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ApparentPort, WhatFollowsTheLastColonBeforeThePage) {
    EXPECT_EQ(PortaAparente("http://outro.com.br:8682/mesavia.html?und=1&atd=2"), "8682");
    EXPECT_EQ(PortaAparente("http://a:b:81/mesavia.html?und=1&atd=2"), "81");
    EXPECT_EQ(PortaAparente("http://outro.com.br/mesavia.html?und=1&atd=2"), "");
    EXPECT_EQ(PortaAparente("http://mesa:日本.jp/mesavia.html?und=1&atd=2"), "");
    EXPECT_EQ(PortaAparente("Atendimento 15"), "");
}

} // namespace
