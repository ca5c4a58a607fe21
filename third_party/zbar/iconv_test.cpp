/*
 * Tests the conversion through its public calls. A parameterised test converts one short text per
 * code page and checks the output, the moved pointers and the remaining counts; ExpectFailure
 * makes calls that must fail and checks that pointers and counts stayed put. Two more tests cover
 * pairs that cannot be opened and a call without input.
 */
#include "iconv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace {

struct TConversion {
    // GoogleTest builds the test's name from it, so it must be unique, not empty and free of
    // characters such as "-".
    const char* name;
    const char* from;
    std::string input;
    std::string output; // UTF-8
};

class IconvConverts : public testing::TestWithParam<TConversion> {};

TEST_P(IconvConverts, TheWholeInputIntoUtf8) {
    const iconv_t cd = iconv_open("UTF-8", GetParam().from);
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string input = GetParam().input;
    char output[64] = {};
    char* in = input.data();
    char* out = output;
    std::size_t inLeft = input.size(), outLeft = sizeof output;
    EXPECT_EQ(iconv(cd, &in, &inLeft, &out, &outLeft), 0u);
    // iconv leaves out just past the last byte written, so the range from output to out is the
    // converted text and needs no terminator.
    EXPECT_EQ(std::string(output, out), GetParam().output);
    EXPECT_EQ(in, input.data() + input.size());
    EXPECT_EQ(inLeft, 0u);
    // For Latin1 the output is 5 bytes, which leaves 59 of 64.
    EXPECT_EQ(outLeft, sizeof output - GetParam().output.size());
    EXPECT_EQ(iconv_close(cd), 0);
}

// The spellings differ in case, hyphens and underscores, so the name lookup is tested too:
// "iso_8859_2" and "BIG-5" must be found.
INSTANTIATE_TEST_SUITE_P(
    CodePages, IconvConverts,
    testing::Values(TConversion{"Ascii", "UTF-8", "http://abc:81/", "http://abc:81/"},
                    TConversion{"Latin1", "ISO8859-1", "caf\xE9", "caf\xC3\xA9"},
                    TConversion{"Latin2", "iso_8859_2", "\xB1", "\xC4\x85"},
                    TConversion{"ShiftJis", "SJIS", "\x82\xA0", "\xE3\x81\x82"},
                    TConversion{"Big5", "BIG-5", "\xA4\x40", "\xE4\xB8\x80"},
                    TConversion{"Dos", "CP437", "\x82", "\xC3\xA9"},
                    TConversion{"Utf8", "UTF-8", "\xC3\xA9", "\xC3\xA9"}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed call converts nothing and moves nothing.
void ExpectFailure(const char* from, std::string input, std::size_t room, int error) {
    const iconv_t cd = iconv_open("UTF-8", from);
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    char output[16] = {};
    char* in = input.data();
    char* out = output;
    // room must not exceed the 16 bytes of output, because iconv goes by the count it is told.
    std::size_t inLeft = input.size(), outLeft = room;
    errno = 0;
    EXPECT_EQ(iconv(cd, &in, &inLeft, &out, &outLeft), static_cast<std::size_t>(-1));
    EXPECT_EQ(errno, error);
    EXPECT_EQ(in, input.data());
    EXPECT_EQ(inLeft, input.size());
    EXPECT_EQ(out, output);
    EXPECT_EQ(outLeft, room);
    iconv_close(cd);
}

TEST(Iconv, RefusesInvalidOrCutInputAndOutputThatDoesNotFit) {
    ExpectFailure("UTF-8", "caf\xE9", 16, EILSEQ);
    ExpectFailure("SJIS", "\x82", 16, EILSEQ);
    // In UTF-8 this text takes 5 bytes, one more than the room given.
    ExpectFailure("ISO8859-1", "caf\xE9", 4, E2BIG);
    // Shift JIS for 日本 is no Big5, though Windows reads it as user-defined.
    ExpectFailure("BIG-5", "\x93\xFA\x96\x7B", 16, EILSEQ);
    ExpectFailure("SJIS", "\xF0\x40", 16, EILSEQ);
}

TEST(Iconv, OpensOnlyConversionsIntoUtf8FromCodePagesItKnows) {
    // "ISO8859-12" does map to a number, 28602, but Windows has no such code page, so
    // IsValidCodePage refuses it.
    for (const auto& [to, from] :
         {std::pair{"UTF-8", "EBCDIC-XYZ"}, std::pair{"UTF-8", "ISO8859-12"},
          std::pair{"ISO8859-1", "UTF-8"}, std::pair{"UTF-8", ""}}) {
        SCOPED_TRACE(std::string(to) + " from " + from);
        errno = 0;
        EXPECT_EQ(iconv_open(to, from), reinterpret_cast<iconv_t>(-1));
        EXPECT_EQ(errno, EINVAL);
    }
}

TEST(Iconv, ACallWithoutInputSucceeds) {
    const iconv_t cd = iconv_open("UTF-8", "UTF-8");
    // iconv tests inbuf before it reads the count, so the null count is not dereferenced.
    EXPECT_EQ(iconv(cd, nullptr, nullptr, nullptr, nullptr), 0u);
    iconv_close(cd);
}

} // namespace
