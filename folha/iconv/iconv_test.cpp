/*
 * Tests the conversion into UTF-8 through its whole cycle of open, convert and close. The
 * parameterised cases check the converted bytes and that both pointers and both counts advance by
 * exactly what was read and written. The failure cases check the opposite: errno is set and the
 * caller's pointers and counts stay put. The remaining tests cover pairs that cannot be opened and
 * a call without input.
 */
#include "iconv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

struct TConversao {
    const char* nome;
    const char* de;
    std::string entrada;
    std::string saida; // UTF-8
};

class IconvConverte : public testing::TestWithParam<TConversao> {};

TEST_P(IconvConverte, TheWholeInputIntoUtf8) {
    const iconv_t cd = iconv_open("UTF-8", GetParam().de);
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // iconv takes a pointer to non-const characters, so the constant parameter is copied first.
    std::string entrada = GetParam().entrada;
    char saida[64] = {};
    char* in = entrada.data();
    char* out = saida;
    std::size_t inLeft = entrada.size(), outLeft = sizeof saida;
    EXPECT_EQ(iconv(cd, &in, &inLeft, &out, &outLeft), 0u);
    // iconv writes no terminator, so the text ends where the output pointer stopped.
    EXPECT_EQ(std::string(saida, out), GetParam().saida);
    EXPECT_EQ(in, entrada.data() + entrada.size());
    EXPECT_EQ(inLeft, 0u);
    // For "caf\xE9" the result takes 5 bytes, which leaves 59 of the 64.
    EXPECT_EQ(outLeft, sizeof saida - GetParam().saida.size());
    EXPECT_EQ(iconv_close(cd), 0);
}

INSTANTIATE_TEST_SUITE_P(
    PaginasDeCodigo, IconvConverte,
    testing::Values(TConversao{"Ascii", "UTF-8", "http://abc:81/", "http://abc:81/"},
                    TConversao{"Latin1", "ISO8859-1", "caf\xE9", "caf\xC3\xA9"},
                    TConversao{"Latin2", "iso_8859_2", "\xB1", "\xC4\x85"},
                    TConversao{"ShiftJis", "SJIS", "\x82\xA0", "\xE3\x81\x82"},
                    TConversao{"Big5", "BIG-5", "\xA4\x40", "\xE4\xB8\x80"},
                    TConversao{"Dos", "CP437", "\x82", "\xC3\xA9"},
                    TConversao{"Utf8", "UTF-8", "\xC3\xA9", "\xC3\xA9"}),
    [](const auto& info) { return std::string(info.param.nome); });

// A failed call converts nothing and moves nothing.
void EsperarFalha(const char* de, std::string entrada, std::size_t espaco, int erro) {
    const iconv_t cd = iconv_open("UTF-8", de);
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char saida[16] = {};
    char* in = entrada.data();
    char* out = saida;
    // espaco is what iconv is told it may write, so it must not exceed the 16 bytes of saida.
    std::size_t inLeft = entrada.size(), outLeft = espaco;
    // Cleared so that an error left by an earlier call cannot pass for this one.
    errno = 0;
    EXPECT_EQ(iconv(cd, &in, &inLeft, &out, &outLeft), static_cast<std::size_t>(-1));
    EXPECT_EQ(errno, erro);
    EXPECT_EQ(in, entrada.data());
    EXPECT_EQ(inLeft, entrada.size());
    EXPECT_EQ(out, saida);
    EXPECT_EQ(outLeft, espaco);
    iconv_close(cd);
}

TEST(Iconv, RefusesInvalidOrCutInputAndOutputThatDoesNotFit) {
    // In UTF-8, 0xE9 opens a three-byte sequence, which the end of the input cuts short.
    EsperarFalha("UTF-8", "caf\xE9", 16, EILSEQ);
    EsperarFalha("SJIS", "\x82", 16, EILSEQ);
    // The input is valid, but its é grows to two bytes: 5 bytes for a space of 4.
    EsperarFalha("ISO8859-1", "caf\xE9", 4, E2BIG);
    // Shift JIS for 日本 is no Big5, though Windows reads it as user-defined.
    EsperarFalha("BIG-5", "\x93\xFA\x96\x7B", 16, EILSEQ);
    // Windows reads this pair as U+E000, the first private use character, which iconv turns down.
    EsperarFalha("SJIS", "\xF0\x40", 16, EILSEQ);
}

TEST(Iconv, OpensOnlyConversionsIntoUtf8FromCodePagesItKnows) {
    // ISO8859-12 passes the range check on the part's number and becomes code page 28602, which
    // IsValidCodePage then rejects. The third pair fails for its target, as only UTF-8 is written.
    for (const auto& [para, de] :
         {std::pair{"UTF-8", "EBCDIC-XYZ"}, std::pair{"UTF-8", "ISO8859-12"},
          std::pair{"ISO8859-1", "UTF-8"}, std::pair{"UTF-8", ""}}) {
        SCOPED_TRACE(std::string(para) + " from " + de);
        errno = 0;
        EXPECT_EQ(iconv_open(para, de), reinterpret_cast<iconv_t>(-1));
        EXPECT_EQ(errno, EINVAL);
    }
}

TEST(Iconv, ACallWithoutInputSucceeds) {
    const iconv_t cd = iconv_open("UTF-8", "UTF-8");
    // The null inbuf is tested first, so the other null pointers are not followed.
    EXPECT_EQ(iconv(cd, nullptr, nullptr, nullptr, nullptr), 0u);
    iconv_close(cd);
}

} // namespace
