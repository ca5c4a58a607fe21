/*
 * Checks that writing a batch image name and parsing it back undo each other, and that the parser
 * turns down near misses. One table sends values through NomeDoAtendimento and then
 * LerNomeDoAtendimento; a second holds names that must give nothing. A single test between them
 * pins the domain text and the acceptance of an upper-case extension.
 */
#include "app/NomeDoAtendimento.h"

#include <gtest/gtest.h>

#include <climits>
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
    // The domain is compared by writing the name again, not against c.dominio, because ":" is lost
    // on the way: "abc:81" comes back as "abc-81", and both give the same name.
    EXPECT_EQ(NomeDoAtendimento(lido->dominio, lido->unidade, lido->atendimento), nome);
    EXPECT_EQ(lido->unidade, c.unidade);
    EXPECT_EQ(lido->atendimento, c.atendimento);
}

// INT_MIN is written as "-2147483648", ten digits after the sign, which is the longest number the
// parser lets through. The last domain holds "_U" and "A" itself, so 3 and 4 come back only if the
// last "_U" is the one taken as the mark.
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

// The name with eight digits passes the length check and reads as 1; it is refused because 1 is
// written back as "0000001".
INSTANTIATE_TEST_SUITE_P(Names, NomeRecusado,
                         ::testing::Values("expected.tsv", "abc_U0000001A0000001.png",
                                           "abc_U000001A0000001.bmp",   // six digits
                                           "abc_U00000001A0000001.bmp", // a zero too many
                                           "abc_U0000001B0000001.bmp", "abc_U0000001A.bmp",
                                           "abc_U+000001A0000001.bmp", "abc_U 000001A0000001.bmp",
                                           "abc_U9999999999A0000001.bmp", // beyond 32 bits
                                           "abcU0000001A0000001.bmp", ".bmp", ""));

} // namespace
