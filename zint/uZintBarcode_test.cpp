/*
 * Checks a barcode component against the real libzint record it owns. Most tests write through a
 * property and then look at the record, at the value read back, or at the number of change
 * notifications. Later tests run encodings and compare raster bytes. The helpers at the top build
 * window-description values, count or break the change handler, and turn rasters into grids that
 * can be compared. Each test makes its own objects and shares just constant tables, so tests may
 * run in any order; within a test, a handler is usually attached after the setup writes so that
 * those do not count.
 */
#include "tests/support/Raises.h"
#include "zint/uZintBarcode.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include <zint.h>

namespace {

// Reaches the internal operations that the public ones are built from.
class TTestBarcode : public TZintBarcode {
public:
    using TZintBarcode::EncodeData;
    using TZintBarcode::RaiseOnEncodeError;
};

// The record itself, for the few settings no property reaches. The object
// owns a writable record; Symbol() only hands it out read-only.
zint_symbol& Record(TZintBarcode& barcode) {
    // Writing here runs no setter: nothing is converted, checked or notified. That lets a test put
    // the record into states the properties would refuse, or change a field behind the object's
    // back.
    return const_cast<zint_symbol&>(barcode.Symbol());
}

// Counts the handler's calls.
struct TChangeCounter {
    int calls = 0;
    vcl::TPersistent* lastSender = nullptr;
    // The handler captures the counter's address, so the counter must stay alive and in place
    // while the barcode can still notify. A copy of the counter would stay at its old count, since
    // the handler keeps adding to the one it was made from.
    void Attach(TZintBarcode& barcode) {
        barcode.SetOnChange([this](vcl::TPersistent* sender) {
            ++calls;
            lastSender = sender;
        });
    }
};

// A type of its own lets EXPECT_THROW tell the handler's failure from a vcl::Exception that the
// setter itself might raise.
class THandlerFailure : public vcl::Exception {
public:
    THandlerFailure() : vcl::Exception("handler failed") {}
};

// From this call on, each notifying write ends in THandlerFailure, so a test has to set its
// starting values first.
void AttachFailingHandler(TZintBarcode& barcode) {
    barcode.SetOnChange([](vcl::TPersistent*) { throw THandlerFailure(); });
}

// A bare word, as used for enumeration members, colour names and the booleans True and False. The
// kind tells which field of the value counts; the others stay as constructed.
vcl::TFormValue Identifier(const std::string& identifier) {
    vcl::TFormValue value;
    value.kind = vcl::TFormValue::Kind::Identifier;
    value.identifier = identifier;
    return value;
}

// Serves integer properties, but also a colour given as a plain number and a whole-number Scale.
vcl::TFormValue Integer(std::int64_t number) {
    vcl::TFormValue value;
    value.kind = vcl::TFormValue::Kind::Integer;
    value.integer = number;
    return value;
}

// The tests use 2.5 and 1.5, which binary floating point holds exactly, so the narrowing to the
// float Scale loses nothing and EXPECT_EQ is good enough.
vcl::TFormValue Float(double number) {
    vcl::TFormValue value;
    value.kind = vcl::TFormValue::Kind::Float;
    value.real = number;
    return value;
}

// Text is wide even for Primary, whose own value is a narrow string; the property write has to
// convert it.
vcl::TFormValue Text(const std::wstring& text) {
    vcl::TFormValue value;
    value.kind = vcl::TFormValue::Kind::String;
    value.text = text;
    return value;
}

// Member names are given as text and are resolved by the property write. An empty list is a valid
// set and stands for no flags at all.
vcl::TFormValue Set(std::vector<std::string> members) {
    vcl::TFormValue value;
    value.kind = vcl::TFormValue::Kind::Set;
    value.set = std::move(members);
    return value;
}

// A raster as rows of "fore"/"back" pixels, for comparing shapes.
using TGrid = std::vector<std::vector<bool>>;

// Pixels are three bytes each, row after row, so in a raster 10 wide the pixel at x = 2, y = 1
// starts at byte (1 * 10 + 2) * 3 = 36. Just the first byte is looked at, and zero counts as
// "fore". This tells the two apart for the default black on white, but not for a foreground whose
// first byte is not zero.
TGrid RasterGrid(const zint_symbol& symbol) {
    TGrid grid(static_cast<std::size_t>(symbol.bitmap_height));
    for (int y = 0; y < symbol.bitmap_height; ++y)
        for (int x = 0; x < symbol.bitmap_width; ++x)
            grid[static_cast<std::size_t>(y)].push_back(
                symbol.bitmap[(static_cast<std::size_t>(y) * symbol.bitmap_width + x) * 3] == 0);
    return grid;
}

// Row y, column x moves to row x, column height - 1 - y, and the sides swap. In a grid of 2 rows
// and 3 columns, the top left pixel (0, 0) lands at (0, 1), the top right of the new 3 by 2 grid.
// All rows must be equally long.
TGrid TurnedClockwise(const TGrid& grid) {
    const std::size_t height = grid.size();
    // An empty grid makes at() throw here instead of reading a row that does not exist.
    const std::size_t width = grid.at(0).size();
    TGrid turned(width, std::vector<bool>(height));
    for (std::size_t y = 0; y < height; ++y)
        for (std::size_t x = 0; x < width; ++x)
            turned[x][height - 1 - y] = grid[y][x];
    return turned;
}

TEST(ZintBarcodeConstruction, HasItsOwnValuesAndTheLibraryDefaults) {
    TZintBarcode barcode;
    EXPECT_EQ(barcode.Data(), L"123456789");
    EXPECT_EQ(barcode.Scale(), 1.0f);
    EXPECT_EQ(barcode.Rotation(), TZBRotation::r0);
    EXPECT_FALSE(barcode.Stacked());
    EXPECT_TRUE(barcode.ShowHumanReadableText());
    EXPECT_FALSE(barcode.OnChange());
    // UNICODE_MODE tells libzint to take the input bytes as UTF-8, which is what the object hands
    // over when it encodes.
    EXPECT_EQ(barcode.Symbol().input_mode, UNICODE_MODE);

    // What libzint 2.11 puts into a new record; its background text is
    // lower-case ("ffffff") and still reads as white.
    EXPECT_EQ(barcode.BarcodeType(), TZBType::tBARCODE_CODE128);
    EXPECT_EQ(barcode.FGColor(), vcl::clBlack);
    EXPECT_EQ(barcode.BGColor(), vcl::clWhite);
    EXPECT_EQ(barcode.Option1(), -1);
    EXPECT_EQ(barcode.Option2(), 0);
    EXPECT_EQ(barcode.Option3(), 0);
    EXPECT_EQ(barcode.Height(), 0);
    EXPECT_EQ(barcode.BorderWidth(), 0);
    EXPECT_EQ(barcode.OutputOptions(), TZBOutputOptions{});
    EXPECT_EQ(barcode.Primary(), "");
}

// Ties together three forms of one type: the word a window description uses, the enumeration
// member, and the number that goes into the record. Ordinal and number differ: tBARCODE_QRCODE has
// ordinal 34 but number 58.
struct TTypeCase {
    const char* identifier;
    TZBType member;
    int number;
};

// The # operator makes the identifier text from the same token as the member, so the two cannot
// drift apart. TYPE_CASE(tBARCODE_QRCODE, 58) gives {"tBARCODE_QRCODE", TZBType::tBARCODE_QRCODE,
// 58}.
#define TYPE_CASE(member, number)                                                                  \
    TTypeCase {                                                                                    \
#member, TZBType::member, number                                                           \
    }

// There are 84 rows, and tBARCODE_GRIDMATRIX as the last member has ordinal 83, which is what the
// assertion below the table compares. A member added after it needs a row here and a new last
// member in that assertion. The numbers have gaps, so they cannot be worked out from the ordinals.
const TTypeCase kTypeCases[] = {
    TYPE_CASE(tBARCODE_CODE11, 1),
    TYPE_CASE(tBARCODE_C25MATRIX, 2),
    TYPE_CASE(tBARCODE_C25INTER, 3),
    TYPE_CASE(tBARCODE_C25IATA, 4),
    TYPE_CASE(tBARCODE_C25LOGIC, 6),
    TYPE_CASE(tBARCODE_C25IND, 7),
    TYPE_CASE(tBARCODE_CODE39, 8),
    TYPE_CASE(tBARCODE_EXCODE39, 9),
    TYPE_CASE(tBARCODE_EANX, 13),
    TYPE_CASE(tBARCODE_EAN128, 16),
    TYPE_CASE(tBARCODE_CODABAR, 18),
    TYPE_CASE(tBARCODE_CODE128, 20),
    TYPE_CASE(tBARCODE_DPLEIT, 21),
    TYPE_CASE(tBARCODE_DPIDENT, 22),
    TYPE_CASE(tBARCODE_CODE16K, 23),
    TYPE_CASE(tBARCODE_CODE49, 24),
    TYPE_CASE(tBARCODE_CODE93, 25),
    TYPE_CASE(tBARCODE_FLAT, 28),
    TYPE_CASE(tBARCODE_RSS14, 29),
    TYPE_CASE(tBARCODE_RSS_LTD, 30),
    TYPE_CASE(tBARCODE_RSS_EXP, 31),
    TYPE_CASE(tBARCODE_TELEPEN, 32),
    TYPE_CASE(tBARCODE_UPCA, 34),
    TYPE_CASE(tBARCODE_UPCE, 37),
    TYPE_CASE(tBARCODE_POSTNET, 40),
    TYPE_CASE(tBARCODE_MSI_PLESSEY, 47),
    TYPE_CASE(tBARCODE_FIM, 49),
    TYPE_CASE(tBARCODE_LOGMARS, 50),
    TYPE_CASE(tBARCODE_PHARMA, 51),
    TYPE_CASE(tBARCODE_PZN, 52),
    TYPE_CASE(tBARCODE_PHARMA_TWO, 53),
    TYPE_CASE(tBARCODE_PDF417, 55),
    TYPE_CASE(tBARCODE_PDF417TRUNC, 56),
    TYPE_CASE(tBARCODE_MAXICODE, 57),
    TYPE_CASE(tBARCODE_QRCODE, 58),
    TYPE_CASE(tBARCODE_CODE128B, 60),
    TYPE_CASE(tBARCODE_AUSPOST, 63),
    TYPE_CASE(tBARCODE_AUSREPLY, 66),
    TYPE_CASE(tBARCODE_AUSROUTE, 67),
    TYPE_CASE(tBARCODE_AUSREDIRECT, 68),
    TYPE_CASE(tBARCODE_ISBNX, 69),
    TYPE_CASE(tBARCODE_RM4SCC, 70),
    TYPE_CASE(tBARCODE_DATAMATRIX, 71),
    TYPE_CASE(tBARCODE_EAN14, 72),
    TYPE_CASE(tBARCODE_CODABLOCKF, 74),
    TYPE_CASE(tBARCODE_NVE18, 75),
    TYPE_CASE(tBARCODE_JAPANPOST, 76),
    TYPE_CASE(tBARCODE_KOREAPOST, 77),
    TYPE_CASE(tBARCODE_RSS14STACK, 79),
    TYPE_CASE(tBARCODE_RSS14STACK_OMNI, 80),
    TYPE_CASE(tBARCODE_RSS_EXPSTACK, 81),
    TYPE_CASE(tBARCODE_PLANET, 82),
    TYPE_CASE(tBARCODE_MICROPDF417, 84),
    TYPE_CASE(tBARCODE_ONECODE, 85),
    TYPE_CASE(tBARCODE_PLESSEY, 86),
    TYPE_CASE(tBARCODE_TELEPEN_NUM, 87),
    TYPE_CASE(tBARCODE_ITF14, 89),
    TYPE_CASE(tBARCODE_KIX, 90),
    TYPE_CASE(tBARCODE_AZTEC, 92),
    TYPE_CASE(tBARCODE_DAFT, 93),
    TYPE_CASE(tBARCODE_MICROQR, 97),
    TYPE_CASE(tBARCODE_HIBC_128, 98),
    TYPE_CASE(tBARCODE_HIBC_39, 99),
    TYPE_CASE(tBARCODE_HIBC_DM, 102),
    TYPE_CASE(tBARCODE_HIBC_QR, 104),
    TYPE_CASE(tBARCODE_HIBC_PDF, 106),
    TYPE_CASE(tBARCODE_HIBC_MICPDF, 108),
    TYPE_CASE(tBARCODE_HIBC_BLOCKF, 110),
    TYPE_CASE(tBARCODE_HIBC_AZTEC, 112),
    TYPE_CASE(tBARCODE_AZRUNE, 128),
    TYPE_CASE(tBARCODE_CODE32, 129),
    TYPE_CASE(tBARCODE_EANX_CC, 130),
    TYPE_CASE(tBARCODE_EAN128_CC, 131),
    TYPE_CASE(tBARCODE_RSS14_CC, 132),
    TYPE_CASE(tBARCODE_RSS_LTD_CC, 133),
    TYPE_CASE(tBARCODE_RSS_EXP_CC, 134),
    TYPE_CASE(tBARCODE_UPCA_CC, 135),
    TYPE_CASE(tBARCODE_UPCE_CC, 136),
    TYPE_CASE(tBARCODE_RSS14STACK_CC, 137),
    TYPE_CASE(tBARCODE_RSS14_OMNI_CC, 138),
    TYPE_CASE(tBARCODE_RSS_EXPSTACK_CC, 139),
    TYPE_CASE(tBARCODE_CHANNEL, 140),
    TYPE_CASE(tBARCODE_CODEONE, 141),
    TYPE_CASE(tBARCODE_GRIDMATRIX, 142),
};
#undef TYPE_CASE
// Every member has its case: as many cases as members, and no two of one
// member, since no two cases may share a test name.
static_assert(std::size(kTypeCases) == static_cast<std::size_t>(TZBType::tBARCODE_GRIDMATRIX) + 1);

class ZintBarcodeType : public ::testing::TestWithParam<TTypeCase> {};

// Covers both directions of the mapping, member to number and number back to member. If two
// members shared a number, reading back could give just one of them and the other's case would
// fail.
TEST_P(ZintBarcodeType, WritesItsNumberAndReadsBack) {
    TZintBarcode barcode;
    barcode.SetBarcodeType(GetParam().member);
    EXPECT_EQ(barcode.Symbol().symbology, GetParam().number);
    EXPECT_EQ(barcode.BarcodeType(), GetParam().member);
}

// Takes the path of a window description: the word must lead to the same number as the member
// does.
TEST_P(ZintBarcodeType, IsSetByItsIdentifier) {
    TZintBarcode barcode;
    barcode.SetPublishedProperty("BarcodeType", Identifier(GetParam().identifier));
    EXPECT_EQ(barcode.Symbol().symbology, GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(AllMembers, ZintBarcodeType, ::testing::ValuesIn(kTypeCases),
                         [](const auto& info) { return std::string(info.param.identifier); });

// Ordinal 84 is the first one past tBARCODE_GRIDMATRIX and 127 is the highest that fits in seven
// bits. Both leave the number 92 of tBARCODE_AZTEC in the record, yet each write reaches the
// handler, which makes two calls. The AZTEC write comes before the counter is attached and is not
// counted.
TEST(ZintBarcodeTypeWrite, OrdinalBeyondTheTableKeepsTheNumberButStillNotifies) {
    TZintBarcode barcode;
    barcode.SetBarcodeType(TZBType::tBARCODE_AZTEC);
    TChangeCounter counter;
    counter.Attach(barcode);
    barcode.SetBarcodeType(static_cast<TZBType>(84));
    barcode.SetBarcodeType(static_cast<TZBType>(127));
    EXPECT_EQ(barcode.Symbol().symbology, 92);
    EXPECT_EQ(counter.calls, 2);
    // Only the low seven bits of the ordinal count.
    barcode.SetBarcodeType(static_cast<TZBType>(128 + 34));
    // 128 + 34 = 162; without the eighth bit 34 remains, the ordinal of tBARCODE_QRCODE, so this
    // write does change the type.
    EXPECT_EQ(barcode.BarcodeType(), TZBType::tBARCODE_QRCODE);
}

struct TColorCase {
    const char* name;
    vcl::TColor written;
    const char* text;
    vcl::TColor readBack;
};

class ZintBarcodeColor : public ::testing::TestWithParam<TColorCase> {};

// The text is the value's own hexadecimal digits in the same order, with no exchange of red and
// blue: 0x000000FF becomes "0000FF". Six digits are the minimum, not the maximum, so 0x01ABCDEF is
// stored with seven as "1ABCDEF" and is still read back whole.
TEST_P(ZintBarcodeColor, IsStoredAsUpperCaseHexOfItsValue) {
    const TColorCase& c = GetParam();
    TZintBarcode barcode;
    barcode.SetFGColor(c.written);
    EXPECT_STREQ(barcode.Symbol().fgcolour, c.text);
    EXPECT_EQ(barcode.FGColor(), c.readBack);
    barcode.SetBGColor(c.written);
    EXPECT_STREQ(barcode.Symbol().bgcolour, c.text);
    EXPECT_EQ(barcode.BGColor(), c.readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Values, ZintBarcodeColor,
    ::testing::Values(TColorCase{"White", vcl::clWhite, "FFFFFF", 0x00FFFFFF},
                      TColorCase{"Black", vcl::clBlack, "000000", 0},
                      TColorCase{"RedInWindowsLayout", 0x000000FF, "0000FF", 0x000000FF},
                      TColorCase{"MixedDigits", 0x00A1B2C3, "A1B2C3", 0x00A1B2C3},
                      TColorCase{"AboveTwentyFourBits", 0x01ABCDEF, "1ABCDEF", 0x01ABCDEF}),
    [](const auto& info) { return std::string(info.param.name); });

// Two different colours are used because equal ones would hide a setter that writes the other's
// field.
TEST(ZintBarcodeColorWrite, ForegroundAndBackgroundKeepTheirOwnFields) {
    TZintBarcode barcode;
    barcode.SetFGColor(0x00112233);
    barcode.SetBGColor(0x00445566);
    EXPECT_STREQ(barcode.Symbol().fgcolour, "112233");
    EXPECT_STREQ(barcode.Symbol().bgcolour, "445566");
    EXPECT_EQ(barcode.FGColor(), 0x00112233);
    EXPECT_EQ(barcode.BGColor(), 0x00445566);
}

// The expected text is worked out at run time, since the system's button face colour depends on
// the desktop settings. The system colour constants have their top bit set and are negative as a
// signed TColor, so a value of zero or more shows that the colour itself was stored and not its
// code.
TEST(ZintBarcodeColorWrite, SystemColourStoresItsCurrentValue) {
    const vcl::TColor current = static_cast<vcl::TColor>(GetSysColor(COLOR_BTNFACE));
    TZintBarcode barcode;
    barcode.SetBGColor(vcl::clBtnFace);
    EXPECT_EQ(barcode.Symbol().bgcolour, vcl::Format("%.6X", static_cast<unsigned>(current)));
    EXPECT_EQ(barcode.BGColor(), current);
    EXPECT_GE(barcode.BGColor(), 0);
}

struct TOptionCase {
    const char* name;
    TZBOutputOptions options;
    int flags;
};

class ZintBarcodeOutputOptions : public ::testing::TestWithParam<TOptionCase> {};

// The set is turned into the sum of its members' flags and split up again on reading: tREADER_INIT
// and tSMALL_TEXT give 16 + 32 = 48.
TEST_P(ZintBarcodeOutputOptions, WriteTheirFlagsAndReadBack) {
    TZintBarcode barcode;
    barcode.SetOutputOptions(GetParam().options);
    EXPECT_EQ(barcode.Symbol().output_options, GetParam().flags);
    EXPECT_EQ(barcode.OutputOptions(), GetParam().options);
}

using enum TZBOutputOption;
// No member stands for 8, so the full set gives 1 + 2 + 4 + 16 + 32 = 55 and not 63.
INSTANTIATE_TEST_SUITE_P(
    Sets, ZintBarcodeOutputOptions,
    ::testing::Values(
        TOptionCase{"None", {}, 0}, TOptionCase{"NoAscii", {tBARCODE_NO_ASCII}, 1},
        TOptionCase{"Bind", {tBARCODE_BIND}, 2}, TOptionCase{"Box", {tBARCODE_BOX}, 4},
        TOptionCase{"ReaderInit", {tREADER_INIT}, 16}, TOptionCase{"SmallText", {tSMALL_TEXT}, 32},
        TOptionCase{"ReaderInitAndSmallText", {tREADER_INIT, tSMALL_TEXT}, 48},
        TOptionCase{"All",
                    {tBARCODE_NO_ASCII, tBARCODE_BIND, tBARCODE_BOX, tREADER_INIT, tSMALL_TEXT},
                    55}),
    [](const auto& info) { return std::string(info.param.name); });

// The flag can get in just by a direct write to the record. Reading drops it, so 8 | 16 reads as
// tREADER_INIT alone. Writing builds the whole field from the set instead of merging with what is
// there, so after tBARCODE_BOX the field is 4 and not 12.
TEST(ZintBarcodeOutputOptionsFlagEight, IsIgnoredOnReadingAndClearedByTheNextWrite) {
    TZintBarcode barcode;
    Record(barcode).output_options = 8;
    EXPECT_EQ(barcode.OutputOptions(), TZBOutputOptions{});
    Record(barcode).output_options = 8 | 16;
    EXPECT_EQ(barcode.OutputOptions(), TZBOutputOptions{tREADER_INIT});
    barcode.SetOutputOptions({tBARCODE_BOX});
    EXPECT_EQ(barcode.Symbol().output_options, 4);
}

// A std::function lets rows with different lambdas share one table; the name becomes the name of
// the test.
struct TWriteCase {
    const char* name;
    std::function<void(TZintBarcode&)> write;
};

// Every notifying property, written with the value it already has.
const TWriteCase kNotifyingWrites[] = {
    {"BarcodeType", [](TZintBarcode& b) { b.SetBarcodeType(b.BarcodeType()); }},
    {"Data", [](TZintBarcode& b) { b.SetData(b.Data()); }},
    {"Scale", [](TZintBarcode& b) { b.SetScale(b.Scale()); }},
    {"Height", [](TZintBarcode& b) { b.SetHeight(b.Height()); }},
    {"BorderWidth", [](TZintBarcode& b) { b.SetBorderWidth(b.BorderWidth()); }},
    {"OutputOptions", [](TZintBarcode& b) { b.SetOutputOptions(b.OutputOptions()); }},
    {"FGColor", [](TZintBarcode& b) { b.SetFGColor(b.FGColor()); }},
    {"BGColor", [](TZintBarcode& b) { b.SetBGColor(b.BGColor()); }},
    {"Rotation", [](TZintBarcode& b) { b.SetRotation(b.Rotation()); }},
    {"Primary", [](TZintBarcode& b) { b.SetPrimary(b.Primary()); }},
    {"ShowHumanReadableText",
     [](TZintBarcode& b) { b.SetShowHumanReadableText(b.ShowHumanReadableText()); }},
    {"Stacked", [](TZintBarcode& b) { b.SetStacked(b.Stacked()); }},
};

class ZintBarcodeNotifyingWrite : public ::testing::TestWithParam<TWriteCase> {};

// The setters do not compare old and new values, so a write that changes nothing still notifies
// once. A handler must therefore not take a call as proof of a change. The three options have no
// row because they do not notify.
TEST_P(ZintBarcodeNotifyingWrite, CallsTheHandlerOnceEvenWithTheSameValue) {
    TZintBarcode barcode;
    TChangeCounter counter;
    counter.Attach(barcode);
    GetParam().write(barcode);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.lastSender, &barcode);
}

INSTANTIATE_TEST_SUITE_P(Properties, ZintBarcodeNotifyingWrite,
                         ::testing::ValuesIn(kNotifyingWrites),
                         [](const auto& info) { return std::string(info.param.name); });

// Someone who relies on the handler to redraw hears nothing of these writes, though the next
// encoding does take them in. The values go into the record as given; -3 is neither refused nor
// clipped.
TEST(ZintBarcodeOptions, AreWrittenThroughWithoutNotifying) {
    TZintBarcode barcode;
    TChangeCounter counter;
    counter.Attach(barcode);
    barcode.SetOption1(4);
    barcode.SetOption2(7);
    barcode.SetOption3(-3);
    EXPECT_EQ(counter.calls, 0);
    EXPECT_EQ(barcode.Symbol().option_1, 4);
    EXPECT_EQ(barcode.Symbol().option_2, 7);
    EXPECT_EQ(barcode.Symbol().option_3, -3);
    EXPECT_EQ(barcode.Option1(), 4);
    EXPECT_EQ(barcode.Option2(), 7);
    EXPECT_EQ(barcode.Option3(), -3);
}

// When the handler throws, the setter puts the old text back and lets the exception go on to the
// caller. The starting text is set before the failing handler is attached, as that write would
// throw too.
TEST(ZintBarcodeFailingHandler, DataIsPutBack) {
    TZintBarcode barcode;
    barcode.SetData(L"antes");
    AttachFailingHandler(barcode);
    EXPECT_THROW(barcode.SetData(L"depois"), THandlerFailure);
    EXPECT_EQ(barcode.Data(), L"antes");
}

// Looks at the record and not at the property: 92 is the number of tBARCODE_AZTEC, so the put-back
// reaches what the library will read.
TEST(ZintBarcodeFailingHandler, BarcodeTypeIsPutBack) {
    TZintBarcode barcode;
    barcode.SetBarcodeType(TZBType::tBARCODE_AZTEC);
    AttachFailingHandler(barcode);
    EXPECT_THROW(barcode.SetBarcodeType(TZBType::tBARCODE_QRCODE), THandlerFailure);
    EXPECT_EQ(barcode.Symbol().symbology, 92);
}

// Unlike Data and BarcodeType, these properties hold the new value even though the write threw.
// Code that catches the handler's exception must not assume that the old value is back.
TEST(ZintBarcodeFailingHandler, OtherPropertiesKeepTheNewValue) {
    TZintBarcode barcode;
    AttachFailingHandler(barcode);
    EXPECT_THROW(barcode.SetHeight(40), THandlerFailure);
    EXPECT_THROW(barcode.SetScale(2.5f), THandlerFailure);
    EXPECT_THROW(barcode.SetFGColor(0x00123456), THandlerFailure);
    EXPECT_THROW(barcode.SetStacked(true), THandlerFailure);
    EXPECT_EQ(barcode.Height(), 40);
    EXPECT_EQ(barcode.Scale(), 2.5f);
    EXPECT_EQ(barcode.FGColor(), 0x00123456);
    EXPECT_TRUE(barcode.Stacked());
}

// 127 characters and the closing zero fill the record's 128-byte primary field. A longer text is
// refused before anything is stored or notified: the old text stays whole, with no trace of the
// different letter, and the counter stays at 0.
TEST(ZintBarcodePrimary, TakesUpTo127CharactersAndRefusesMore) {
    TZintBarcode barcode;
    const std::string longest(127, 'p');
    barcode.SetPrimary(longest);
    EXPECT_EQ(barcode.Primary(), longest);

    TChangeCounter counter;
    counter.Attach(barcode);
    EXPECT_TRUE(
        RaisesWithMessage<vcl::Exception>([&] { barcode.SetPrimary(std::string(128, 'q')); },
                                          "Primary text is longer than 127 characters"));
    EXPECT_EQ(barcode.Primary(), longest);
    EXPECT_EQ(counter.calls, 0);
}

// Every published property with a value other than the construction's, as
// a window description gives it, and what the symbol object then holds.
struct TOtherValue {
    // Used both as the property name given to SetPublishedProperty and as the trace label, so it
    // must be spelled exactly as published.
    const char* name;
    vcl::TFormValue value;
    std::function<void(const TZintBarcode&)> expect;
};

// Built at the first call and then shared by reference. A value equal to the construction's would
// hide a property that was never set or copied, so each row must differ from it, as Scale does
// with 2.5 against 1. A new published property needs a row here, or the assignment and
// window-description tests will not notice it.
const std::vector<TOtherValue>& OtherValues() {
    static const std::vector<TOtherValue> values = {
        {"BarcodeType", Identifier("tBARCODE_DATAMATRIX"),
         [](auto& b) { EXPECT_EQ(b.BarcodeType(), TZBType::tBARCODE_DATAMATRIX); }},
        {"Data", Text(L"Atendimento nº 7"),
         [](auto& b) { EXPECT_EQ(b.Data(), L"Atendimento nº 7"); }},
        {"Scale", Float(2.5), [](auto& b) { EXPECT_EQ(b.Scale(), 2.5f); }},
        {"Height", Integer(44), [](auto& b) { EXPECT_EQ(b.Height(), 44); }},
        {"BorderWidth", Integer(3), [](auto& b) { EXPECT_EQ(b.BorderWidth(), 3); }},
        {"OutputOptions", Set({"tBARCODE_BOX", "tSMALL_TEXT"}),
         [](auto& b) {
             EXPECT_EQ(b.OutputOptions(), (TZBOutputOptions{tBARCODE_BOX, tSMALL_TEXT}));
         }},
        // A system colour: it is held resolved, not as the system colour code.
        {"FGColor", Identifier("clWindowText"),
         [](auto& b) {
             EXPECT_EQ(b.FGColor(), static_cast<vcl::TColor>(GetSysColor(COLOR_WINDOWTEXT)));
         }},
        {"BGColor", Integer(0x00ABCDEF), [](auto& b) { EXPECT_EQ(b.BGColor(), 0x00ABCDEF); }},
        {"Option1", Integer(2), [](auto& b) { EXPECT_EQ(b.Option1(), 2); }},
        {"Option2", Integer(5), [](auto& b) { EXPECT_EQ(b.Option2(), 5); }},
        {"Option3", Integer(101), [](auto& b) { EXPECT_EQ(b.Option3(), 101); }},
        {"Rotation", Identifier("r180"),
         [](auto& b) { EXPECT_EQ(b.Rotation(), TZBRotation::r180); }},
        {"Primary", Text(L"primario"), [](auto& b) { EXPECT_EQ(b.Primary(), "primario"); }},
        {"ShowHumanReadableText", Identifier("False"),
         [](auto& b) { EXPECT_FALSE(b.ShowHumanReadableText()); }},
        {"Stacked", Identifier("True"), [](auto& b) { EXPECT_TRUE(b.Stacked()); }},
    };
    return values;
}

// Goes through the named properties, so a test that assigns afterwards also depends on the
// conversion from window-description values.
void FillWithOtherValues(TZintBarcode& barcode) {
    for (const TOtherValue& other : OtherValues())
        barcode.SetPublishedProperty(other.name, other.value);
}

// The expectations sit in lambdas of the table, where a failure does not say which property it
// belongs to; the trace adds the name for the one round of the loop.
void ExpectOtherValues(const TZintBarcode& barcode) {
    for (const TOtherValue& other : OtherValues()) {
        SCOPED_TRACE(other.name);
        other.expect(barcode);
    }
}

TEST(ZintBarcodeAssign, CopiesEveryPropertyAndNotifiesOnceWhenAllAreIn) {
    TZintBarcode source;
    // Filled before its counter is attached, so the counter sees just what Assign does to the
    // source.
    FillWithOtherValues(source);
    TChangeCounter sourceCounter;
    sourceCounter.Attach(source);

    TZintBarcode target;
    int calls = 0;
    target.SetOnChange([&](vcl::TPersistent* sender) {
        // The check runs inside the notification, which proves that all values are in place before
        // the handler is called. It is limited to the first call because the later SetScale(1.0f)
        // notifies again, when Scale no longer has the table's 2.5.
        if (++calls == 1) {
            EXPECT_EQ(sender, &target);
            ExpectOtherValues(target);
        }
    });
    target.Assign(&source);

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sourceCounter.calls, 0);
    ExpectOtherValues(target);

    // The target keeps its own handler.
    target.SetScale(1.0f);
    // The second call comes from the target's own handler, and the source's counter stays at 0, so
    // Assign neither loses the target's handler nor copies the source's.
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(sourceCounter.calls, 0);
}

// A source is accepted when it is a TZintBarcode by inheritance; its exact class need not match
// the target's.
TEST(ZintBarcodeAssign, TakesADerivedSymbolObject) {
    TTestBarcode source;
    FillWithOtherValues(source);
    TZintBarcode target;
    target.Assign(&source);
    ExpectOtherValues(target);
}

// The copy fails while reading the source's colour, after Assign has begun. The single call
// counted at the end belongs to SetScale, which shows two things: the failed Assign did not
// notify, and the handler is active again after the exception.
TEST(ZintBarcodeAssign, HandlerIsBackEvenWhenTheCopyFails) {
    TZintBarcode source;
    TZintBarcode target;
    TChangeCounter counter;
    counter.Attach(target);
    // A record that holds a colour text the property cannot read.
    std::strcpy(Record(source).fgcolour, "zz");
    EXPECT_THROW(target.Assign(&source), vcl::EConvertError);
    target.SetScale(2.0f);
    EXPECT_EQ(counter.calls, 1);
}

// The record of its own encodes as the object it copies: every setting that
// the record keeps is in it (the rotation, stacking and scale are the
// object's own).
TEST(ZintBarcodeCopySymbol, EncodesAsTheObjectItCopies) {
    // The two sources share out the settings: the QR Code carries border, box, colours and
    // options, the Code 128 carries height and hidden text. Each copy is encoded by the library
    // directly and must give the same pixels as the object.
    TZintBarcode qrCode;
    qrCode.SetBarcodeType(TZBType::tBARCODE_QRCODE);
    qrCode.SetBorderWidth(2);
    qrCode.SetOutputOptions({tBARCODE_BOX});
    qrCode.SetFGColor(0x00112233);
    qrCode.SetBGColor(0x00ABCDEF);
    qrCode.SetOption1(4);
    qrCode.SetOption2(5);
    TZintBarcode code128;
    code128.SetBarcodeType(TZBType::tBARCODE_CODE128);
    code128.SetHeight(20);
    code128.SetShowHumanReadableText(false);
    for (TZintBarcode* source : {&qrCode, &code128}) {
        source->SetData(L"AB12");
        const TZintBarcode::SymbolPtr copy = source->CopySymbol();
        // Were both the same record, the raster would be compared with itself and the test would
        // prove nothing. The copy is also taken before the source encodes, so it cannot bring a
        // finished raster along.
        ASSERT_NE(copy.get(), &source->Symbol());
        const TZintRaster raster = source->EncodeToRaster();
        // The bytes, their count and the angle are passed here because they are arguments of the
        // call and not settings of the record. Results below ZINT_ERROR are warnings and still
        // leave a raster.
        ASSERT_LT(ZBarcode_Encode_and_Buffer(copy.get(),
                                             reinterpret_cast<const unsigned char*>("AB12"), 4, 0),
                  ZINT_ERROR);
        // Both sizes must match before the pixels are compared: std::equal gets no end for the
        // copy's bitmap and would read past it if that one were smaller.
        ASSERT_EQ(copy->bitmap_width, raster.width);
        ASSERT_EQ(copy->bitmap_height, raster.height);
        EXPECT_TRUE(std::equal(raster.pixels.begin(), raster.pixels.end(), copy->bitmap));
    }
}

// The smallest persistent object that is not a barcode. The name it returns, and not the C++ type
// name, is what the error message must show.
struct TForeignSource : vcl::TPersistent {
    const char* ClassName() const noexcept override { return "TForeign"; }
};

// A null source is reported with "nil" where the class name would stand, and is not dereferenced.
// Both refusals come before anything is copied, so the data stays and the handler is not called.
TEST(ZintBarcodeAssign, NilOrForeignSourceRaisesTheConversionError) {
    TZintBarcode target;
    target.SetData(L"fica");
    TChangeCounter counter;
    counter.Attach(target);
    const TForeignSource foreign;
    const struct {
        const vcl::TPersistent* source;
        const char* message;
    } cases[] = {
        {nullptr, "Cannot assign a nil to a TZintBarcode"},
        {&foreign, "Cannot assign a TForeign to a TZintBarcode"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(
            RaisesWithMessage<vcl::EConvertError>([&] { target.Assign(c.source); }, c.message));
    }
    EXPECT_EQ(target.Data(), L"fica");
    EXPECT_EQ(counter.calls, 0);
}

TEST(ZintBarcodeEncodeResult, RaisesForFailuresOnly) {
    TTestBarcode barcode;
    const char* text = "Error 999: stand-in text";
    // The message is taken from the record and not worked out from the result code, so a made-up
    // text must come back unchanged for each failing result.
    std::strcpy(Record(barcode).errtxt, text);
    for (int result = 0; result <= 20; ++result) {
        // Results 0 to 4 pass, 5 to 9 raise, 10 passes again, and 11 upwards raise. A plain "5 or
        // more" would wrongly expect an exception for 10.
        const bool failure = (result >= 5 && result <= 9) || result >= 11;
        if (failure) {
            const auto raised = Raised<EZintError>([&] { barcode.RaiseOnEncodeError(result); });
            ASSERT_TRUE(raised) << "result " << result << " raised nothing";
            EXPECT_EQ(raised->Message(), text) << "result " << result;
            EXPECT_EQ(raised->Result(), result);
        } else {
            EXPECT_NO_THROW(barcode.RaiseOnEncodeError(result)) << "result " << result;
        }
    }
}

// The whole field is filled, so it has no closing zero. The read must stop at the field's 100
// characters by itself; one that waited for a zero would run on into the fields behind it.
TEST(ZintBarcodeEncodeResult, ErrorTextIsReadUpToOneHundredCharacters) {
    TTestBarcode barcode;
    std::memset(Record(barcode).errtxt, 'e', sizeof Record(barcode).errtxt);
    EXPECT_TRUE(RaisesWithMessage<vcl::Exception>(
        [&] { barcode.RaiseOnEncodeError(ZINT_ERROR_INVALID_DATA); }, std::string(100, 'e')));
}

// SetData accepts any text; whether it suits the type comes out when encoding. The exception
// carries the library's full text and result code, while data and type stay as set, so the caller
// can correct one of them and encode again.
TEST(ZintBarcodeEncode, RejectedDataRaisesTheLibraryTextAndKeepsTheSettings) {
    TTestBarcode barcode;
    barcode.SetBarcodeType(TZBType::tBARCODE_CODE11);
    barcode.SetData(L"ABC");
    const auto raised = Raised<EZintError>([&] { barcode.EncodeData(); });
    ASSERT_TRUE(raised) << "Code 11 took letters";
    EXPECT_EQ(raised->Message(), "Error 321: Invalid character in data (digits and \"-\" only)");
    EXPECT_EQ(raised->Result(), ZINT_ERROR_INVALID_DATA);
    EXPECT_EQ(barcode.Data(), L"ABC");
    EXPECT_EQ(barcode.BarcodeType(), TZBType::tBARCODE_CODE11);
}

// A warning can be noticed just by reading errtxt afterwards, since the call returns normally and
// the raster is usable.
TEST(ZintBarcodeEncode, WarningRaisesNothingAndLeavesARaster) {
    TTestBarcode barcode;
    barcode.SetBarcodeType(TZBType::tBARCODE_PDF417);
    barcode.SetOption1(9); // security level out of range: the library warns and goes on
    barcode.SetData(L"123");
    EXPECT_NO_THROW(barcode.EncodeData());
    EXPECT_STREQ(barcode.Symbol().errtxt, "Warning 460: Security value out of range");
    EXPECT_GT(barcode.Symbol().bitmap_width, 0);
}

// The object does not catch empty data itself; the text raised is the library's own.
TEST(ZintBarcodeEncode, EmptyDataReachesTheLibraryAsNoInput) {
    TTestBarcode barcode;
    barcode.SetBarcodeType(TZBType::tBARCODE_QRCODE);
    barcode.SetData(L"");
    EXPECT_TRUE(RaisesWithMessage<vcl::Exception>([&] { barcode.EncodeData(); },
                                                  "Error 778: No input data (segment 0 empty)"));
}

// The letters take 1 + 2 + 2 + 1 bytes. Passing the letter count 4 as the length would stop after
// the first byte of the third letter and hand the library broken UTF-8.
TEST(ZintBarcodeEncode, DataGoesAsUtf8CountedInBytes) {
    TTestBarcode barcode;
    barcode.SetData(L"A\u00e7\u00e3o"); // "Ação": 4 letters, 6 bytes
    EXPECT_EQ(barcode.Data(), L"A\u00e7\u00e3o");
    barcode.EncodeData();
    // Code 128's human-readable text gives back exactly what the library took.
    EXPECT_STREQ(reinterpret_cast<const char*>(barcode.Symbol().text), "A\xc3\xa7\xc3\xa3o");
}

// Where wchar_t has 16 bits, as on Windows, U+1F600 takes two units. A conversion that handled
// each unit alone would spoil it, while the euro sign, a single unit, would still come through.
TEST(ZintBarcodeData, KeepsCharactersBeyondSixteenBits) {
    TZintBarcode barcode;
    const std::wstring text = L"QR \U0001F600 \u20ac";
    barcode.SetData(text);
    EXPECT_EQ(barcode.Data(), text);
}

TEST(ZintBarcodeEncode, RotationAnglesReachTheLibrary) {
    TTestBarcode barcode;
    barcode.SetShowHumanReadableText(false);
    barcode.SetData(L"AB");
    barcode.EncodeData();
    const TGrid upright = RasterGrid(barcode.Symbol());
    // In a square symbol, width and height that were not exchanged would go unnoticed.
    ASSERT_NE(upright.size(), upright.at(0).size()) << "needs a symbol that is not square";

    TGrid expected = upright;
    for (auto rotation : {TZBRotation::r90, TZBRotation::r180, TZBRotation::r270}) {
        // The expected grid is turned once more in each round, while the object is given absolute
        // angles: one turn for r90, two for r180, three for r270. It matches only if each encoding
        // starts from the upright symbol and not from the raster before it.
        expected = TurnedClockwise(expected);
        barcode.SetRotation(rotation);
        barcode.EncodeData();
        EXPECT_EQ(RasterGrid(barcode.Symbol()), expected)
            << "rotation " << static_cast<int>(rotation);
    }
    barcode.SetRotation(TZBRotation::r270);
    barcode.EncodeData();
    EXPECT_EQ(barcode.Symbol().bitmap_width, static_cast<int>(upright.size()));
    EXPECT_EQ(barcode.Symbol().bitmap_height, static_cast<int>(upright.at(0).size()));
}

// Two unstacked encodings leave one row, because each clears the record first. Two stacked ones
// add to that row and give 1 + 2 = 3, so a stacked encoding must run even when no input has
// changed. Turning stacking off drops the earlier rows at the next encoding.
TEST(ZintBarcodeEncode, StackedKeepsEarlierRowsAndUnstackedStartsAfresh) {
    TTestBarcode barcode;
    barcode.SetShowHumanReadableText(false);
    barcode.SetData(L"AB");
    barcode.EncodeData();
    barcode.EncodeData();
    EXPECT_EQ(barcode.Symbol().rows, 1);

    barcode.SetStacked(true);
    barcode.EncodeData();
    barcode.EncodeData();
    EXPECT_EQ(barcode.Symbol().rows, 3);

    barcode.SetStacked(false);
    barcode.EncodeData();
    EXPECT_EQ(barcode.Symbol().rows, 1);
}

TEST(ZintBarcodeWindowDescription, SetsEveryPublishedPropertyByName) {
    TZintBarcode barcode;
    FillWithOtherValues(barcode);
    ExpectOtherValues(barcode);

    // A whole number is accepted for the float property; the reverse, a fraction for the integer
    // Height, is refused in the next test.
    barcode.SetPublishedProperty("Scale", Integer(3));
    EXPECT_EQ(barcode.Scale(), 3.0f);
    barcode.SetPublishedProperty("Scale", Float(1.5));
    // The flags were set by the fill above, so an empty set has to clear them and not merely leave
    // them alone.
    barcode.SetPublishedProperty("OutputOptions", Set({}));
    barcode.SetPublishedProperty("FGColor", Identifier("clBlack"));
    barcode.SetPublishedProperty("Rotation", Identifier("r0"));
    EXPECT_EQ(barcode.Scale(), 1.5f);
    EXPECT_EQ(barcode.OutputOptions(), TZBOutputOptions{});
    EXPECT_EQ(barcode.FGColor(), vcl::clBlack);
    EXPECT_EQ(barcode.Rotation(), TZBRotation::r0);
}

TEST(ZintBarcodeWindowDescription, RefusesUnknownNamesAndValues) {
    TZintBarcode barcode;
    const struct {
        const char* property;
        vcl::TFormValue value;
        const char* message;
    } cases[] = {
        {"Colour", Integer(1), "Property Colour does not exist"},
        {"BarcodeType", Identifier("tBARCODE_NONE"), "Invalid property value for BarcodeType"},
        {"Rotation", Identifier("r45"), "Invalid property value for Rotation"},
        {"OutputOptions", Set({"tBARCODE_BOX", "tBOLD"}),
         "Invalid property value for OutputOptions"},
        {"FGColor", Identifier("clPurple"), "Invalid property value for FGColor"},
        {"Height", Float(1.5), "Invalid property value for Height"},
        {"Data", Integer(5), "Invalid property value for Data"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(RaisesWithMessage<vcl::EConvertError>(
            [&] { barcode.SetPublishedProperty(c.property, c.value); }, c.message));
    }
    // The refused set held one valid member, tBARCODE_BOX, besides the unknown one. Nothing of it
    // may be applied: the names are resolved in full before the property is written.
    EXPECT_EQ(barcode.OutputOptions(), TZBOutputOptions{});
}

// ---------------------------------------------------------------- encoding again

std::vector<unsigned char> RasterBytes(const TZintBarcode& barcode) {
    // Returns a copy, because the next encoding replaces the record's bitmap. Without a bitmap the
    // result is empty, which a caller must rule out before taking two equal results as a success.
    const zint_symbol& symbol = barcode.Symbol();
    if (symbol.bitmap == nullptr)
        return {};
    return std::vector<unsigned char>(
        symbol.bitmap,
        symbol.bitmap + static_cast<std::size_t>(symbol.bitmap_width) * symbol.bitmap_height * 3);
}

// A common starting point for both objects of a comparison; whatever is not set here keeps its
// construction value.
void UseQrCode(TZintBarcode& barcode) {
    barcode.SetBarcodeType(TZBType::tBARCODE_QRCODE);
    barcode.SetData(L"http://abc:81/mesavia.html?und=2&atd=1");
}

// The first encoding after a change may write inputs back (a QR Code's
// height), so only a second one finds the inputs it could be spared for.
void EncodeTwice(TTestBarcode& barcode) {
    barcode.EncodeData();
    barcode.EncodeData();
}

// One input changed after an encoding, through a property or straight in the
// record where no property reaches.
struct TInputChange {
    const char* name;
    std::function<void(TZintBarcode&)> change;
};

class ZintBarcodeEncodeAgain : public testing::TestWithParam<TInputChange> {};

// An encoding may be spared only when nothing that reaches the library
// changed: each change here must show in the raster, as in an object that
// never encoded before it.
TEST_P(ZintBarcodeEncodeAgain, AChangedInputIsEncodedAfresh) {
    // This object has a history: it has encoded twice and could be spared a third encoding. The
    // fresh one gets the same change before its first encoding and so gives the raster that is
    // right for these inputs.
    TTestBarcode barcode;
    UseQrCode(barcode);
    EncodeTwice(barcode);
    const std::vector<unsigned char> before = RasterBytes(barcode);
    GetParam().change(barcode);
    barcode.EncodeData();

    TTestBarcode fresh;
    UseQrCode(fresh);
    GetParam().change(fresh);
    fresh.EncodeData();
    EXPECT_EQ(RasterBytes(barcode), RasterBytes(fresh));
    // Without this check, a change with no visible effect would pass even if the encoding had been
    // skipped.
    EXPECT_NE(RasterBytes(barcode), before) << "the change does not show in a raster";
}

// The option rows do not notify and the last row bypasses the properties, so the decision to spare
// an encoding cannot rest on change notifications; it has to look at the inputs themselves.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ZintBarcodeEncodeAgain,
    testing::Values(
        TInputChange{"Data", [](TZintBarcode& b) { b.SetData(L"http://abc:81/x"); }},
        TInputChange{"BarcodeType",
                     [](TZintBarcode& b) { b.SetBarcodeType(TZBType::tBARCODE_AZTEC); }},
        TInputChange{"Option1WhichDoesNotNotify", [](TZintBarcode& b) { b.SetOption1(4); }},
        TInputChange{"Option2", [](TZintBarcode& b) { b.SetOption2(12); }},
        TInputChange{"Option3", [](TZintBarcode& b) { b.SetOption3(5 << 8); }},
        TInputChange{"FGColor", [](TZintBarcode& b) { b.SetFGColor(vcl::clMaroon); }},
        TInputChange{"BGColor", [](TZintBarcode& b) { b.SetBGColor(0x00F0E0D0); }},
        TInputChange{"Rotation", [](TZintBarcode& b) { b.SetRotation(TZBRotation::r90); }},
        TInputChange{"BorderWithBox",
                     [](TZintBarcode& b) {
                         // libzint draws the border width together with a box or bind flag, so the
                         // width alone would not show in the raster.
                         b.SetOutputOptions({TZBOutputOption::tBARCODE_BOX});
                         b.SetBorderWidth(2);
                     }},
        TInputChange{"RecordFieldWithoutProperty",
                     [](TZintBarcode& b) { Record(b).whitespace_width = 3; }}),
    [](const testing::TestParamInfo<TInputChange>& info) { return std::string(info.param.name); });

// A failed encoding leaves the record without a raster, even when the inputs
// are put back to those of the encoding before it.
TEST(ZintBarcodeEncode, InputsPutBackAfterAFailureAreEncodedAgain) {
    // After the failure, "123" equals the input of the last good encoding. If that alone were
    // compared, the last encoding would be spared and the record would stay without a raster.
    TTestBarcode barcode;
    barcode.SetBarcodeType(TZBType::tBARCODE_CODE11);
    barcode.SetData(L"123");
    EncodeTwice(barcode);
    const std::vector<unsigned char> good = RasterBytes(barcode);
    // An empty result here would equal an empty one at the end and let the test pass without any
    // raster.
    ASSERT_FALSE(good.empty());
    barcode.SetData(L"ABC");
    EXPECT_THROW(barcode.EncodeData(), vcl::Exception);
    barcode.SetData(L"123");
    barcode.EncodeData();
    EXPECT_EQ(RasterBytes(barcode), good);
}

} // namespace
