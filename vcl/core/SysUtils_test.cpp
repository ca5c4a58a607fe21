/*
 * Checks the number, format, error-text, path and code-page helpers against fixed inputs. Number
 * texts and device paths are tables run through parameterized suites, where one test body serves
 * each row and the row's name becomes part of the test's name. The other tests call the helpers
 * directly, some against live answers of the system such as the current folder and its error
 * texts. The two conversion tests share a fixture that skips them when the ANSI code page is not
 * the one their bytes are written in.
 */
#include "tests/support/Raises.h"
#include "vcl/core/SysUtils.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include <windows.h>

namespace {

// One row of the number table. The name ends up in the test's name, so it has to be unique in the
// table and made of letters, digits or underscores.
struct TNumberCase {
    const char* name;
    const char* text;
    std::optional<std::int32_t> value; // none: the text does not read
};

class NumberField : public ::testing::TestWithParam<TNumberCase> {};

// Runs one row through both converters. The start value 12345 and the default -99 appear in no row
// as a result, so neither can be mistaken for one: for "12a" the first call returns false and
// value must still be 12345, and the second call must give -99.
TEST_P(NumberField, ReadsBySignedThirtyTwoBitRule) {
    const TNumberCase& c = GetParam();
    std::int32_t value = 12345;
    EXPECT_EQ(vcl::TryStrToInt(c.text, value), c.value.has_value());
    EXPECT_EQ(value, c.value.value_or(12345)) << "a text that does not read leaves the value";
    EXPECT_EQ(vcl::StrToIntDef(c.text, -99), c.value.value_or(-99));
}

// Hex texts are read as 32-bit patterns and decimal texts as signed numbers. So "$80000000" reads
// as INT_MIN while "2147483648", the same amount in decimal, does not read. Blanks count only in
// front, before the sign, and a sign may stand before a hex prefix: "-$10" is -16.
INSTANTIATE_TEST_SUITE_P(
    Texts, NumberField,
    ::testing::Values(
        TNumberCase{"Decimal", "123", 123}, TNumberCase{"Zero", "0", 0},
        TNumberCase{"LeadingZeros", "000123", 123}, TNumberCase{"LeadingBlanks", "   42", 42},
        TNumberCase{"Plus", "+7", 7}, TNumberCase{"Minus", "-7", -7},
        TNumberCase{"BlanksThenSign", "  -15", -15}, TNumberCase{"Dollar", "$1F", 31},
        TNumberCase{"DollarLowerCase", "$ff", 255}, TNumberCase{"LowerX", "x1A", 26},
        TNumberCase{"UpperX", "X1a", 26}, TNumberCase{"ZeroX", "0x10", 16},
        TNumberCase{"ZeroUpperX", "0X10", 16}, TNumberCase{"SignedHex", "-$10", -16},
        TNumberCase{"HexAllBits", "$FFFFFFFF", -1}, TNumberCase{"HexHighBit", "$80000000", INT_MIN},
        TNumberCase{"Highest", "2147483647", INT_MAX},
        TNumberCase{"Lowest", "-2147483648", INT_MIN}, TNumberCase{"Empty", "", std::nullopt},
        TNumberCase{"OnlyBlanks", "   ", std::nullopt}, TNumberCase{"SignOnly", "-", std::nullopt},
        TNumberCase{"DollarOnly", "$", std::nullopt}, TNumberCase{"ZeroXOnly", "0x", std::nullopt},
        TNumberCase{"TrailingGarbage", "12a", std::nullopt},
        TNumberCase{"TrailingBlank", "12 ", std::nullopt},
        TNumberCase{"InnerBlank", "1 2", std::nullopt},
        TNumberCase{"TwoSigns", "+-1", std::nullopt},
        TNumberCase{"BlankAfterSign", "- 1", std::nullopt},
        TNumberCase{"HexDigitsWithoutPrefix", "1F", std::nullopt},
        TNumberCase{"TabIsNoBlank", "\t5", std::nullopt},
        TNumberCase{"BeyondHighest", "2147483648", std::nullopt},
        TNumberCase{"BelowLowest", "-2147483649", std::nullopt},
        TNumberCase{"HexBeyondThirtyTwoBits", "$100000000", std::nullopt},
        TNumberCase{"FarBeyond", "99999999999999999999", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The message quotes the text as it was given, so the comparison fixes both the wording and the
// quotes.
TEST(StrToInt, RaisesTheConversionErrorForTextThatDoesNotRead) {
    EXPECT_EQ(vcl::StrToInt("$00FFFFFF"), 0x00FFFFFF);
    EXPECT_TRUE(RaisesWithMessage<vcl::EConvertError>([&] { vcl::StrToInt("12a"); },
                                                      "'12a' is not a valid integer value"));
}

// The precision in %.6X pads with zeros: 255 is FF and comes out as 0000FF.
TEST(Format, BuildsTextsOfAnyLength) {
    EXPECT_EQ(vcl::Format("%s-%d-%.6X", "a", 5, 255u), "a-5-0000FF");
    EXPECT_EQ(vcl::Format("%s", ""), "");
    // With the two brackets the result has 5002 characters, enough to show a result cut off at a
    // small fixed buffer.
    const std::string longText(5000, 'z');
    EXPECT_EQ(vcl::Format("<%s>", longText.c_str()), "<" + longText + ">");
}

// The system's texts depend on its language, so the trimmed text is compared with the full one and
// not with fixed words: it must be a beginning of the full text, and what follows may hold only
// full stops, blanks and line breaks.
TEST(SysErrorMessageTrimmed, DropsTrailingBlanksLineBreaksAndFullStops) {
    for (DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED,
                       ERROR_SHARING_VIOLATION}) {
        const std::string full = vcl::SysErrorMessage(code);
        const std::string trimmed = vcl::SysErrorMessageTrimmed(code);
        ASSERT_FALSE(trimmed.empty()) << code;
        EXPECT_NE(trimmed.back(), '.') << code;
        // Without the cast an accented letter above 0x7F would be negative where char is signed,
        // and would wrongly compare as less than a blank.
        EXPECT_GT(static_cast<unsigned char>(trimmed.back()), ' ') << code;
        EXPECT_EQ(full.substr(0, trimmed.size()), trimmed) << code;
        // The search starts just behind the trimmed part; it also gives npos when nothing was
        // trimmed.
        EXPECT_EQ(full.find_first_not_of(". \r\n", trimmed.size()), std::string::npos) << code;
    }
}

// The system has no text for this code, and the result must then be empty and not raise.
TEST(SysErrorMessageTrimmed, UnknownCodeGivesAnEmptyText) {
    EXPECT_EQ(vcl::SysErrorMessageTrimmed(0x2FFFFFFF), "");
}

TEST(FileNames, RelativeNamesExpandAgainstTheCurrentFolder) {
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    const std::string folder = current;
    // At the root of a drive the current folder already ends in a backslash, as in "C:\", and a
    // second one would spoil the expected name.
    const std::string separator = vcl::EndsWithPathDelimiter(folder) ? "" : "\\";
    EXPECT_EQ(vcl::ExpandFileName("sub\\file.bmp"), folder + separator + "sub\\file.bmp");
    EXPECT_EQ(vcl::ExpandFileName("C:\\a\\..\\b.txt"), "C:\\b.txt");
}

// A drive colon ends the folder part just as a backslash does, so "C:gen.exe" gives "gen.exe".
// Only one trailing delimiter is removed: of two, one stays.
TEST(FileNames, SplitIntoFolderAndName) {
    EXPECT_EQ(vcl::ExtractFilePath("C:\\Apps\\gen.exe"), "C:\\Apps\\");
    EXPECT_EQ(vcl::ExtractFileName("C:\\Apps\\gen.exe"), "gen.exe");
    EXPECT_EQ(vcl::ExtractFilePath("gen.exe"), "");
    EXPECT_EQ(vcl::ExtractFileName("C:gen.exe"), "gen.exe");
    EXPECT_TRUE(vcl::EndsWithPathDelimiter("C:\\Apps\\"));
    EXPECT_FALSE(vcl::EndsWithPathDelimiter("C:\\Apps"));
    EXPECT_FALSE(vcl::EndsWithPathDelimiter(""));
    EXPECT_EQ(vcl::ExcludeTrailingPathDelimiter("C:\\Apps\\"), "C:\\Apps");
    EXPECT_EQ(vcl::ExcludeTrailingPathDelimiter("C:\\Apps\\\\"), "C:\\Apps\\");
    EXPECT_EQ(vcl::ExcludeTrailingPathDelimiter("C:\\Apps"), "C:\\Apps");
    EXPECT_EQ(vcl::ExcludeTrailingPathDelimiter(""), "");
}

// One row of the device table: the path to test and whether it must count as a device. The name
// follows the same rule as in the number table.
struct TDeviceNameCase {
    const char* name;
    const char* path;
    bool device;
};

class DeviceNames : public ::testing::TestWithParam<TDeviceNameCase> {};

TEST_P(DeviceNames, AreTheNamesTheSystemReadsAsADevice) {
    EXPECT_EQ(vcl::IsDeviceName(GetParam().path), GetParam().device) << GetParam().path;
}

// The rows fix what decides: the last part of the path, up to its first dot, without trailing
// blanks and in either case. "Nul .x" is therefore a device, while "nul_U..." and "com10" are
// longer words, and a folder called nul does not make its files devices.
INSTANTIATE_TEST_SUITE_P(
    Names, DeviceNames,
    ::testing::Values(
        TDeviceNameCase{"NulAlone", "C:\\Q\\NUL", true},
        TDeviceNameCase{"NulWithBlanks", "C:\\Q\\Nul  ", true},
        TDeviceNameCase{"NulBlanksThenExtension", "C:\\Q\\Nul .x_U0000001A0000001.bmp", true},
        TDeviceNameCase{"DomainNul", "C:\\Q\\nul.com.br_U0000001A0000001.bmp", true},
        TDeviceNameCase{"DomainAux", "C:\\Q\\aux.net_U0000001A0000001.bmp", true},
        TDeviceNameCase{"DomainCom1", "C:\\Q\\com1.org_U0000001A0000001.bmp", true},
        TDeviceNameCase{"DomainCon", "C:\\Q\\con.com.br_U0000001A0000001.bmp", true},
        TDeviceNameCase{"Prn", "prn.txt", true}, TDeviceNameCase{"Com0", "com0", true},
        TDeviceNameCase{"Lpt9", "C:\\Q\\LPT9.x", true},
        TDeviceNameCase{"Lpt0AfterSlash", "C:/Q/lpt0.", true},
        TDeviceNameCase{"LongerWord", "C:\\Q\\console.com_U0000001A0000001.bmp", false},
        TDeviceNameCase{"NulFollowedByLetter", "C:\\Q\\nulx.com_U0000001A0000001.bmp", false},
        TDeviceNameCase{"DeviceFollowedByUnderscore", "C:\\Q\\nul_U0000001A0000001.bmp", false},
        TDeviceNameCase{"PortOfTwoDigits", "C:\\Q\\com10.org", false},
        TDeviceNameCase{"PortWithoutDigit", "C:\\Q\\lpt.org", false},
        TDeviceNameCase{"LeadingBlank", "C:\\Q\\ nul.x", false},
        TDeviceNameCase{"DeviceAsFolderOnly", "C:\\nul\\image.bmp", false},
        TDeviceNameCase{"Temporary", "C:\\Q\\~nul.com.br_U0000001A0000001.bmp.tmp", false}),
    [](const auto& info) { return std::string(info.param.name); });

class TextConversion : public ::testing::Test {
protected:
    // A skip in SetUp also keeps the test body from running, so no byte is compared under another
    // code page.
    void SetUp() override {
        if (GetACP() != 1252)
            GTEST_SKIP() << "the ANSI cases are written for code page 1252";
    }
};

// In code page 1252 the byte 0x80 is the euro sign, U+20AC, so this pair shows a real table
// lookup: copying byte values would pass for 0xE9 but not for 0x80.
TEST_F(TextConversion, AnsiAndWide) {
    EXPECT_EQ(vcl::AnsiToWide("Caf\xe9 \x80"), L"Caf\u00e9 \u20ac");
    EXPECT_EQ(vcl::WideToAnsi(L"Caf\u00e9 \u20ac"), "Caf\xe9 \x80");
    // A letter the code page lacks becomes its replacement character.
    EXPECT_EQ(vcl::WideToAnsi(L"\u0416"), "?");
    EXPECT_EQ(vcl::AnsiToWide(""), L"");
    EXPECT_EQ(vcl::WideToAnsi(L""), "");
}

// The strings with a zero inside are built with their length, 3, because building them from the
// pointer alone would stop at the zero and test only "a".
TEST_F(TextConversion, Utf8AndWide) {
    EXPECT_EQ(vcl::WideToUtf8(L"A\u00e7\u00e3o"), "A\xc3\xa7\xc3\xa3o");
    EXPECT_EQ(vcl::Utf8ToWide("A\xc3\xa7\xc3\xa3o"), L"A\u00e7\u00e3o");
    // Beyond sixteen bits: a surrogate pair on one side, four bytes on the other.
    EXPECT_EQ(vcl::WideToUtf8(L"\U0001F600"), "\xf0\x9f\x98\x80");
    EXPECT_EQ(vcl::Utf8ToWide("\xf0\x9f\x98\x80"), L"\U0001F600");
    // Bytes that are no UTF-8 become the replacement character.
    EXPECT_EQ(vcl::Utf8ToWide("a\xff"), L"a\ufffd");
    // An embedded zero is a character like any other.
    EXPECT_EQ(vcl::WideToUtf8(std::wstring(L"a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(vcl::Utf8ToWide(""), L"");
    EXPECT_EQ(vcl::WideToUtf8(L""), "");
}

} // namespace
