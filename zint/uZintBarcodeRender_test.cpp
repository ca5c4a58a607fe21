/*
 * Checks the size rule of ScaledSide on plain numbers, then the pictures that RenderToBitmap makes
 * from a real encoding. The rendering tests share a fixture that sets up a symbol object, renders
 * it into a bitmap and compares the result with the library's own raster, read through Symbol().
 * That raster belongs to the last encoding, so a test renders first and reads it afterwards. Where
 * the byte layout matters, the bitmap is saved to a temporary folder and the file is read back.
 * The last test writes QR Codes and a list of their contents for a decoder that runs elsewhere.
 */
#include "tests/support/Raises.h"
#include "tests/support/TestSupport.h"
#include "zint/uBitMapOverriden.h"
#include "zint/uZintBarcode.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <set>
#include <vector>

#include <zint.h>

namespace {

using namespace testing_files;

// One pixel's bytes: blue, green, red.
using TColour = std::array<std::uint8_t, 3>;

struct TScaleCase {
    // Becomes part of the test's name, so it must be unique within the suite and made of letters,
    // digits and underscores.
    const char* name;
    std::int32_t side;
    float scale;
    std::int32_t expected;
};

class ScaledSideRule : public ::testing::TestWithParam<TScaleCase> {};

TEST_P(ScaledSideRule, GivesTheNearestWholeNumberTiesToEven) {
    EXPECT_EQ(ScaledSide(GetParam().side, GetParam().scale), GetParam().expected);
}

// The ties are the heart of the table: 25 * 1.5 is 37.5, whose floor 37 is odd, so it goes up to
// 38; 23 * 1.5 is 34.5, whose floor 34 is even, so it stays. Half of 1 gives 0 by the same rule,
// so a side can vanish at a scale above zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledSideRule,
    ::testing::Values(TScaleCase{"OneAndAHalfTieUp", 25, 1.5f, 38},
                      TScaleCase{"OneAndAHalfTieDown", 23, 1.5f, 34},
                      TScaleCase{"HalfTieDown", 21, 0.5f, 10}, TScaleCase{"HalfTieUp", 3, 0.5f, 2},
                      TScaleCase{"StoredOnePointOneIsAbove", 5, 1.1f, 6},
                      TScaleCase{"HalfOfOneIsZero", 1, 0.5f, 0},
                      TScaleCase{"ZeroScale", 58, 0.0f, 0}, TScaleCase{"WholeScale", 58, 3.0f, 174},
                      TScaleCase{"Identity", 7, 1.0f, 7}, TScaleCase{"ZeroSide", 0, 3.0f, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The product is formed in double, so twice the largest side is the exact number 4294967294 and
// fails the range check instead of wrapping round.
TEST(ScaledSideRange, RefusesResultsBeyondThirtyTwoBits) {
    EXPECT_THROW(ScaledSide(std::numeric_limits<std::int32_t>::max(), 2.0f),
                 vcl::EInvalidOperation);
    // Infinity passes the lower bound and fails the upper one.
    EXPECT_THROW(ScaledSide(10, std::numeric_limits<float>::infinity()), vcl::EInvalidOperation);
    // Every comparison with NaN is false, so this case relies on the range check being written as
    // a negated "inside the range"; testing for "outside the range" would let NaN through to the
    // integer cast.
    EXPECT_THROW(ScaledSide(10, std::nanf("")), vcl::EInvalidOperation);
}

// A symbol object ready to render, and the raster of its last encoding.
class RenderToBitmapTest : public ::testing::Test {
protected:
    // The default data holds lower-case letters and punctuation, which a test can use to make a
    // narrower symbology refuse it.
    void UseQrCode(const std::wstring& data = L"http://example.com/mesavia.html?und=1&atd=1") {
        barcode_.SetBarcodeType(TZBType::tBARCODE_QRCODE);
        barcode_.SetData(data);
    }
    // Code 128 without text, 37 modules high: a raster of 114 x 74.
    void UseCode128() {
        // The two sides differ and both are even, which gives the rotation test sides to swap and
        // the scaling test exact halves at quarter steps.
        barcode_.SetBarcodeType(TZBType::tBARCODE_CODE128);
        barcode_.SetShowHumanReadableText(false);
        barcode_.SetHeight(37);
        barcode_.SetData(L"AB");
    }
    // Valid only after a successful encoding, with x and y inside the raster. The library's rows
    // follow each other without padding, so pixel (2, 1) of a raster 114 wide starts at byte (114
    // + 2) * 3 = 348. The bytes are copied out, so the result outlives the next encoding.
    std::vector<std::uint8_t> RasterPixel(int x, int y) const {
        const zint_symbol& symbol = barcode_.Symbol();
        const std::uint8_t* at =
            symbol.bitmap + (static_cast<std::size_t>(y) * symbol.bitmap_width + x) * 3;
        return {at, at + 3};
    }
    // Goes through ScanLine for each row, because a bitmap's rows may be padded and need not lie
    // in memory from top to bottom.
    static std::vector<std::uint8_t> Pixel(TBitmap& bitmap, int x, int y) {
        const std::uint8_t* at = bitmap.ScanLine(y) + x * 3;
        return {at, at + 3};
    }
    static std::set<TColour> ColoursInFile(const std::vector<std::uint8_t>& file) {
        std::set<TColour> colours;
        for (const auto& row : ReadBmpPixels(file).rows)
            for (std::size_t x = 0; x + 3 <= row.size(); x += 3)
                colours.insert(TColour{row[x], row[x + 1], row[x + 2]});
        return colours;
    }

    TZintBarcode barcode_;
    TBitmap bitmap_;
    TTempFolder folder_;
};

TEST_F(RenderToBitmapTest, ScaleOneCopiesTheRasterPixelForPixel) {
    UseQrCode();
    barcode_.RenderToBitmap(bitmap_);
    const zint_symbol& symbol = barcode_.Symbol();
    EXPECT_EQ(bitmap_.PixelFormat(), vcl::TPixelFormat::pf24bit);
    // The sizes are asserted before the loop, since a mismatch would make it read outside one of
    // the two pictures.
    ASSERT_EQ(bitmap_.Width(), symbol.bitmap_width);
    ASSERT_EQ(bitmap_.Height(), symbol.bitmap_height);
    for (int y = 0; y < symbol.bitmap_height; ++y)
        for (int x = 0; x < symbol.bitmap_width; ++x)
            ASSERT_EQ(Pixel(bitmap_, x, y), RasterPixel(x, y)) << x << ", " << y;
}

TEST_F(RenderToBitmapTest, ScaleThreeMakesThreeByThreeBlocks) {
    UseQrCode();
    barcode_.SetScale(3.0f);
    barcode_.RenderToBitmap(bitmap_);
    const zint_symbol& symbol = barcode_.Symbol();
    ASSERT_EQ(bitmap_.Width(), symbol.bitmap_width * 3);
    ASSERT_EQ(bitmap_.Height(), symbol.bitmap_height * 3);
    // Integer division maps a block back to its source: columns 0 to 2 come from raster column 0,
    // columns 3 to 5 from column 1. A smoothing stretch would fail at the edges between dark and
    // light.
    for (int y = 0; y < bitmap_.Height(); ++y)
        for (int x = 0; x < bitmap_.Width(); ++x)
            ASSERT_EQ(Pixel(bitmap_, x, y), RasterPixel(x / 3, y / 3)) << x << ", " << y;
}

TEST_F(RenderToBitmapTest, SidesFollowTheScalingRule) {
    UseCode128();
    const struct {
        float scale;
        int width;
        int height;
    } cases[] = {
        {1.25f, 142, 92},  // 142.5 and 92.5: both ties go down to the even side
        {1.75f, 200, 130}, // 199.5 and 129.5: both ties go up
        {0.5f, 57, 37},
        {1.1f, 125, 81}, // 125.4 and 81.4
    };
    for (const auto& c : cases) {
        barcode_.SetScale(c.scale);
        barcode_.RenderToBitmap(bitmap_);
        // The expected sides hold only for a raster of 114 x 74, so a different raster stops the
        // test here instead of looking like a rounding error. It also shows that Scale acts on the
        // copy and not on the encoding.
        ASSERT_EQ(barcode_.Symbol().bitmap_width, 114);
        ASSERT_EQ(barcode_.Symbol().bitmap_height, 74);
        EXPECT_EQ(bitmap_.Width(), c.width) << "scale " << c.scale;
        EXPECT_EQ(bitmap_.Height(), c.height) << "scale " << c.scale;
    }
}

TEST_F(RenderToBitmapTest, RotationNinetySwapsTheSides) {
    UseCode128();
    barcode_.SetScale(2.0f);
    barcode_.RenderToBitmap(bitmap_);
    // Kept as numbers, because the second rendering reuses the same bitmap.
    const int width = bitmap_.Width();
    const int height = bitmap_.Height();
    // With equal sides the swap below would pass even if the rotation did nothing.
    ASSERT_NE(width, height);
    barcode_.SetRotation(TZBRotation::r90);
    barcode_.RenderToBitmap(bitmap_);
    EXPECT_EQ(bitmap_.Width(), height);
    EXPECT_EQ(bitmap_.Height(), width);
}

TEST_F(RenderToBitmapTest, ZeroSideLeavesNoPixelStoreAndAnEmptyFile) {
    UseQrCode();
    // Rendering at scale 1 first gives the bitmap pixels, so the rendering at scale 0 has to drop
    // them and not merely leave a new bitmap empty.
    barcode_.RenderToBitmap(bitmap_);
    barcode_.SetScale(0.0f);
    barcode_.RenderToBitmap(bitmap_);
    EXPECT_TRUE(bitmap_.Empty());
    bitmap_.SaveToFile(folder_.File("empty.bmp"));
    ASSERT_TRUE(Exists(folder_.File("empty.bmp")));
    EXPECT_EQ(ReadFileBytes(folder_.File("empty.bmp")).size(), 0u);
}

// The colours as the file holds them: the foreground on the dark modules
// (a QR Code's top left pixel is the corner of a finder pattern), the
// background on the light ones, and nothing else, each blue, green, red.
struct TColourCase {
    const char* name;
    vcl::TColor foreground;
    vcl::TColor background;
    float scale;
    // In file order, blue first, while the TColor above has red in its lowest byte: 0x000000FF is
    // stored as 00 00 FF.
    TColour foregroundBytes;
    TColour backgroundBytes;
};

class RenderedColours : public RenderToBitmapTest,
                        public ::testing::WithParamInterface<TColourCase> {};

TEST_P(RenderedColours, ForegroundOnTheDarkModulesBackgroundOnTheLight) {
    const TColourCase& c = GetParam();
    UseQrCode();
    barcode_.SetFGColor(c.foreground);
    barcode_.SetBGColor(c.background);
    barcode_.SetScale(c.scale);
    barcode_.RenderToBitmap(bitmap_);
    bitmap_.SaveToFile(folder_.File("colours.bmp"));
    const std::vector<std::uint8_t> file = ReadFileBytes(folder_.File("colours.bmp"));
    // Equality of the sets proves that both colours occur and that the enlargement blended no
    // third one between them.
    EXPECT_EQ(ColoursInFile(file), (std::set<TColour>{c.foregroundBytes, c.backgroundBytes}));
    const TBmpPixels pixels = ReadBmpPixels(file);
    const std::vector<std::uint8_t>& top = pixels.rows.front();
    EXPECT_EQ((TColour{top[0], top[1], top[2]}), c.foregroundBytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, RenderedColours,
                         ::testing::Values(TColourCase{"BlackOnWhite",
                                                       vcl::clBlack,
                                                       vcl::clWhite,
                                                       3.0f,
                                                       {0x00, 0x00, 0x00},
                                                       {0xFF, 0xFF, 0xFF}},
                                           // 0x00BBGGRR: red on blue.
                                           TColourCase{"RedOnBlue",
                                                       0x000000FF,
                                                       0x00FF0000,
                                                       1.0f,
                                                       {0x00, 0x00, 0xFF},
                                                       {0xFF, 0x00, 0x00}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RenderToBitmapTest, TopRasterRowIsTheLastRowOfTheFile) {
    UseQrCode();
    barcode_.RenderToBitmap(bitmap_);
    bitmap_.SaveToFile(folder_.File("rows.bmp"));
    const std::vector<std::uint8_t> file = ReadFileBytes(folder_.File("rows.bmp"));
    const zint_symbol& symbol = barcode_.Symbol();
    const std::size_t rowLength = static_cast<std::size_t>(symbol.bitmap_width) * 3;
    // BMP rows are padded to a multiple of four bytes: a row of 87 bytes takes (87 + 3) / 4 * 4 =
    // 88.
    const std::size_t stride = (rowLength + 3) / 4 * 4;
    // The pixels start after the 14-byte file header and the 40-byte info header.
    const auto firstStored = file.begin() + 54;
    const auto lastStored =
        firstStored + static_cast<std::ptrdiff_t>(stride) * (symbol.bitmap_height - 1);
    const std::uint8_t* top = symbol.bitmap;
    const std::uint8_t* bottom = symbol.bitmap + rowLength * (symbol.bitmap_height - 1);
    // A QR Code's top row (two finder patterns) differs from its bottom row (one).
    ASSERT_FALSE(std::equal(top, top + rowLength, bottom));
    // Compares rowLength bytes and not the stride, as the raster has no padding to compare with.
    EXPECT_TRUE(std::equal(top, top + rowLength, lastStored));
    EXPECT_TRUE(std::equal(bottom, bottom + rowLength, firstStored));
}

TEST_F(RenderToBitmapTest, FailedEncodingLeavesTheDestinationAsItWas) {
    UseQrCode();
    barcode_.SetScale(3.0f);
    barcode_.RenderToBitmap(bitmap_);
    // The handle is kept beside the pixels so that a store replaced by an identical copy would
    // also be noticed.
    const HBITMAP store = bitmap_.Handle();
    const int width = bitmap_.Width();
    const int height = bitmap_.Height();
    std::vector<std::uint8_t> before;
    for (int y = 0; y < height; ++y)
        before.insert(before.end(), bitmap_.ScanLine(y), bitmap_.ScanLine(y) + bitmap_.Stride());

    // The letters of the address make the encoding fail. RenderToBitmap encodes before it touches
    // the destination, and this order is what the test guards.
    barcode_.SetBarcodeType(TZBType::tBARCODE_CODE11); // digits only
    // A different scale makes a resize visible if the rendering went on after the failure.
    barcode_.SetScale(1.0f);
    EXPECT_THROW(barcode_.RenderToBitmap(bitmap_), vcl::Exception);

    EXPECT_EQ(bitmap_.Handle(), store);
    EXPECT_EQ(bitmap_.PixelFormat(), vcl::TPixelFormat::pf24bit);
    ASSERT_EQ(bitmap_.Width(), width);
    ASSERT_EQ(bitmap_.Height(), height);
    std::vector<std::uint8_t> after;
    for (int y = 0; y < height; ++y)
        after.insert(after.end(), bitmap_.ScanLine(y), bitmap_.ScanLine(y) + bitmap_.Stride());
    EXPECT_EQ(after, before);
}

TEST_F(RenderToBitmapTest, SizeTheBitmapCannotTakeReachesTheCaller) {
    UseQrCode();
    // A negative side is still a 32-bit number, so ScaledSide lets it pass; the refusal comes when
    // the destination is given its size.
    barcode_.SetScale(-1.0f);
    EXPECT_TRUE(RaisesWithMessage<vcl::EInvalidOperation>([&] { barcode_.RenderToBitmap(bitmap_); },
                                                          "Invalid bitmap size"));
}

TEST_F(RenderToBitmapTest, SavingTwiceReplacesTheFile) {
    UseQrCode();
    const std::string name = folder_.File("twice.bmp");
    // The larger picture is saved first, so that a save which did not cut the old file short would
    // leave bytes behind and fail the size check.
    barcode_.SetScale(3.0f);
    barcode_.RenderToBitmap(bitmap_);
    bitmap_.SaveToFile(name);
    barcode_.SetScale(1.0f);
    barcode_.RenderToBitmap(bitmap_);
    bitmap_.SaveToFile(name);
    const std::vector<std::uint8_t> file = ReadFileBytes(name);
    EXPECT_EQ(file.size(), 54u + static_cast<std::size_t>(bitmap_.Stride()) * bitmap_.Height());
    EXPECT_EQ(ReadBmpPixels(file).width, bitmap_.Width());
}

TEST_F(RenderToBitmapTest, SavingIntoAMissingFolderFails) {
    UseQrCode();
    barcode_.RenderToBitmap(bitmap_);
    const std::string name = folder_.File("missing\\qr.bmp");
    // The system's text depends on its language, so the expected message is built at run time from
    // the error number.
    EXPECT_TRUE(RaisesWithMessage<vcl::EFCreateError>(
        [&] { bitmap_.SaveToFile(name); }, "Cannot create file \"" + name + "\". " +
                                               vcl::SysErrorMessageTrimmed(ERROR_PATH_NOT_FOUND)));
    EXPECT_FALSE(Exists(name));
}

// Images for the real decoder on the host: the window's settings (Scale 3,
// black on white, no quiet zone) and the batch's kind of address.
TEST(RenderedQrCodes, AreWrittenForTheDecoder) {
    // An unset or empty variable skips the test, so an ordinary run writes nothing. The folder
    // must already exist, since opening the list does not create it.
    const char* folder = std::getenv("MESAVIA_DECODE_DIR");
    if (folder == nullptr || *folder == '\0')
        GTEST_SKIP() << "MESAVIA_DECODE_DIR is not set";
    const std::string dir = folder;
    const std::string urls[] = {
        "http://example.com:8682/mesavia.html?und=1&atd=7",
        "http://example.com/mesavia.html?und=12&atd=1",
        "http://restaurante.example.com.br:80/mesavia.html?und=999&atd=2147483647",
        "http://a.b/mesavia.html?und=0&atd=-5",
    };
    TZintBarcode barcode;
    barcode.SetBarcodeType(TZBType::tBARCODE_QRCODE);
    barcode.SetScale(3.0f);
    barcode.SetFGColor(vcl::clBlack);
    barcode.SetBGColor(vcl::clWhite);
    // These settings are the object's defaults, asserted so that a margin added to them later
    // cannot slip into the pictures unnoticed.
    ASSERT_EQ(barcode.Symbol().border_width, 0);
    ASSERT_EQ(barcode.Symbol().whitespace_width, 0);
    ASSERT_EQ(barcode.Symbol().whitespace_height, 0);
    TBitmap bitmap;
    // Binary mode keeps each line ending a single newline, where text mode on Windows would add a
    // carriage return.
    std::ofstream manifest(dir + "\\expected.tsv", std::ios::binary);
    ASSERT_TRUE(manifest) << dir;
    int number = 0;
    // One symbol object and one bitmap serve all addresses, so each picture also shows that
    // nothing of the previous one remains. Each line of the list pairs a file name with the text
    // it should decode to, separated by a tab.
    for (const std::string& url : urls) {
        const std::string name = "qr" + std::to_string(++number) + ".bmp";
        barcode.SetData(vcl::AnsiToWide(url));
        barcode.RenderToBitmap(bitmap);
        bitmap.SaveToFile(dir + "\\" + name);
        manifest << name << '\t' << url << '\n';
    }
}

} // namespace
