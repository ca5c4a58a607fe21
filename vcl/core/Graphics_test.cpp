#include "vcl/core/Graphics.h"

#include "tests/support/Raises.h"
#include "tests/support/TestSupport.h"
#include "vcl/core/BmpFormat.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

using namespace testing_files;

// A 24-bit bitmap whose every pixel byte differs, with its padding filled
// with a value the writer must not pass on.
void FillDistinct(vcl::TBitmap& bitmap, int width, int height) {
    bitmap.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int i = 0; i < bitmap.Stride(); ++i)
            row[i] = i < width * 3 ? static_cast<std::uint8_t>(y * 40 + i + 1) : 0xCD;
    }
}

std::vector<std::uint8_t> PixelRow(const vcl::TBitmap& bitmap, int y) {
    const std::uint8_t* row = bitmap.ScanLine(y);
    return {row, row + bitmap.Width() * 3};
}

TEST(BmpWriter, HeaderOfAnOddWidthImageByteForByte) {
    vcl::TBitmap bitmap;
    FillDistinct(bitmap, 3, 2); // stride 12: 9 bytes of pixels, 3 of padding
    TLimitedStream stream;
    vcl::WriteBmp(bitmap, stream);

    const std::vector<std::uint8_t> header{
        'B',  'M',              // bfType
        0x4E, 0x00, 0x00, 0x00, // bfSize: 54 + 12 * 2 = 78
        0x00, 0x00,             // bfReserved1
        0x00, 0x00,             // bfReserved2
        0x36, 0x00, 0x00, 0x00, // bfOffBits: 54
        0x28, 0x00, 0x00, 0x00, // biSize: 40
        0x03, 0x00, 0x00, 0x00, // biWidth
        0x02, 0x00, 0x00, 0x00, // biHeight: positive, bottom-up
        0x01, 0x00,             // biPlanes
        0x18, 0x00,             // biBitCount: 24
        0x00, 0x00, 0x00, 0x00, // biCompression: BI_RGB
        0x18, 0x00, 0x00, 0x00, // biSizeImage: 24
        0x00, 0x00, 0x00, 0x00, // biXPelsPerMeter
        0x00, 0x00, 0x00, 0x00, // biYPelsPerMeter
        0x00, 0x00, 0x00, 0x00, // biClrUsed
        0x00, 0x00, 0x00, 0x00, // biClrImportant
    };
    const std::vector<std::uint8_t>& file = stream.Bytes();
    ASSERT_EQ(file.size(), 78u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin(), file.begin() + 54), header);
}

TEST(BmpWriter, PixelsGoBottomUpWithZeroPadding) {
    vcl::TBitmap bitmap;
    FillDistinct(bitmap, 5, 3); // stride 16: one byte of padding
    TLimitedStream stream;
    vcl::WriteBmp(bitmap, stream);
    const TBmpPixels image = ReadBmpPixels(stream.Bytes());
    ASSERT_EQ(image.width, 5);
    ASSERT_EQ(image.height, 3);
    for (int y = 0; y < 3; ++y)
        EXPECT_EQ(image.rows[static_cast<std::size_t>(y)], PixelRow(bitmap, y)) << "row " << y;
    for (int stored = 0; stored < 3; ++stored)
        EXPECT_EQ(stream.Bytes()[54 + 16 * stored + 15], 0) << "padding of file row " << stored;
}

TEST(BmpWriter, TheSystemReadsTheFileBackToTheSamePixels) {
    vcl::TBitmap bitmap;
    FillDistinct(bitmap, 7, 4);
    const TTempFolder folder;
    const std::string name = folder.File("system.bmp");
    bitmap.SaveToFile(name);

    HANDLE loaded = LoadImageA(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0,
                               LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    ASSERT_NE(loaded, nullptr);
    DIBSECTION section{};
    ASSERT_EQ(GetObjectA(loaded, sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmWidth, 7);
    EXPECT_EQ(section.dsBm.bmHeight, 4);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 24);
    const auto* bits = static_cast<const std::uint8_t*>(section.dsBm.bmBits);
    for (int y = 0; y < 4; ++y) {
        const std::uint8_t* row =
            bits + static_cast<std::size_t>(3 - y) * section.dsBm.bmWidthBytes;
        EXPECT_EQ(std::vector<std::uint8_t>(row, row + 21), PixelRow(bitmap, y)) << "row " << y;
    }
    DeleteObject(loaded);
}

TEST(BmpWriter, BitmapWithoutPixelStoreWritesNothing) {
    vcl::TBitmap bitmap;
    bitmap.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    bitmap.SetWidth(4);
    EXPECT_TRUE(bitmap.Empty());
    TLimitedStream stream;
    vcl::WriteBmp(bitmap, stream);
    EXPECT_TRUE(stream.Bytes().empty());
}

TEST(BmpWriter, ShortWriteRaisesTheWriteError) {
    vcl::TBitmap bitmap;
    FillDistinct(bitmap, 3, 2);
    TLimitedStream full(60);
    EXPECT_TRUE(RaisesWithMessage<vcl::EWriteError>([&] { vcl::WriteBmp(bitmap, full); },
                                                    "Stream write error"));
}

TEST(Bitmap, KeepsItsStoreWhenNothingChanges) {
    vcl::TBitmap bitmap;
    FillDistinct(bitmap, 3, 2);
    const HBITMAP store = bitmap.Handle();
    const std::vector<std::uint8_t> top = PixelRow(bitmap, 0);
    bitmap.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    bitmap.SetWidth(3);
    bitmap.SetHeight(2);
    EXPECT_EQ(bitmap.Handle(), store);
    EXPECT_EQ(PixelRow(bitmap, 0), top);
    bitmap.SetWidth(4);
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Stride(), 12);
}

TEST(Bitmap, RefusesBadSizesAndRows) {
    vcl::TBitmap bitmap;
    EXPECT_THROW(bitmap.SetWidth(-1), vcl::EInvalidOperation);
    EXPECT_THROW(bitmap.ScanLine(0), vcl::EInvalidOperation);
    FillDistinct(bitmap, 2, 2);
    EXPECT_THROW(bitmap.ScanLine(2), vcl::EInvalidOperation);
    EXPECT_THROW(bitmap.ScanLine(-1), vcl::EInvalidOperation);
    EXPECT_THROW(bitmap.SetWidth(100000000), vcl::EOutOfResources);
    // The widest sides: their stride would not even fit an int.
    EXPECT_THROW(bitmap.SetWidth(std::numeric_limits<int>::max()), vcl::EOutOfResources);
    EXPECT_THROW(bitmap.SetWidth((std::numeric_limits<int>::max() - 31) / 24 + 1),
                 vcl::EOutOfResources);
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Height(), 2);
}

TEST(Bitmap, CanvasDrawsIntoThePixels) {
    vcl::TBitmap bitmap;
    FillDistinct(bitmap, 4, 4);
    vcl::TCanvas& canvas = bitmap.Canvas();
    canvas.SetBrushColor(0x00332211);
    const RECT all{0, 0, 4, 4};
    canvas.FillRect(all);
    // 0x00BBGGRR on the surface is blue, green, red in the store.
    const std::vector<std::uint8_t> expected{0x33, 0x22, 0x11, 0x33, 0x22, 0x11,
                                             0x33, 0x22, 0x11, 0x33, 0x22, 0x11};
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(PixelRow(bitmap, y), expected);
}

TEST(Colors, SystemColoursResolveAndNamesRead) {
    EXPECT_EQ(vcl::ColorToRGB(vcl::clBtnFace),
              static_cast<vcl::TColor>(GetSysColor(COLOR_BTNFACE)));
    EXPECT_EQ(vcl::ColorToRGB(0x00123456), 0x00123456);
    vcl::TColor color = 0;
    EXPECT_TRUE(vcl::IdentToColor("clBlack", color));
    EXPECT_EQ(color, vcl::clBlack);
    EXPECT_TRUE(vcl::IdentToColor("clWindow", color));
    EXPECT_EQ(color, vcl::clWindow);
    EXPECT_FALSE(vcl::IdentToColor("clNoSuchColour", color));
}

} // namespace
