/*
 * Checks bitmaps and colours mostly by reading pixel bytes back after an operation. The bitmap
 * tests cover when the store is kept, which sizes and rows are refused, and that drawing on the
 * canvas reaches the rows. The colour tests paint next to the system's own brushes and look names
 * up.
 */
#include "vcl/core/Graphics.h"

#include "tests/support/Raises.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <vector>

namespace {

using namespace testing_files;

TEST(Bitmap, KeepsItsStoreWhenNothingChanges) {
    vcl::TBitmap bitmap;
    FillDistinct(bitmap, 3, 2);
    const HBITMAP store = bitmap.Handle();
    // The row is compared as well as the handle, since a new bitmap could be given the old
    // handle's value.
    const std::vector<std::uint8_t> top = PixelRow(bitmap, 0);
    // This counts as no change only if the format is already pf24bit at this point.
    bitmap.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    bitmap.SetWidth(3);
    bitmap.SetHeight(2);
    EXPECT_EQ(bitmap.Handle(), store);
    EXPECT_EQ(PixelRow(bitmap, 0), top);
    bitmap.SetWidth(4);
    EXPECT_EQ(bitmap.Width(), 4);
    EXPECT_EQ(bitmap.Height(), 2);
    // 4 * 24 + 31 is 127, which holds 3 whole groups of 32 bits, so the stride is 12 bytes and the
    // row has no padding.
    EXPECT_EQ(bitmap.Stride(), 12);
}

TEST(Bitmap, RefusesBadSizesAndRows) {
    vcl::TBitmap bitmap;
    EXPECT_THROW(bitmap.SetWidth(-1), vcl::EInvalidOperation);
    // A new bitmap has no pixel store, so even row 0 is out of range.
    EXPECT_THROW(bitmap.ScanLine(0), vcl::EInvalidOperation);
    FillDistinct(bitmap, 2, 2);
    EXPECT_THROW(bitmap.ScanLine(2), vcl::EInvalidOperation);
    EXPECT_THROW(bitmap.ScanLine(-1), vcl::EInvalidOperation);
    EXPECT_THROW(bitmap.SetWidth(100000000), vcl::EOutOfResources);
    // The widest sides: their stride would not even fit an int.
    EXPECT_THROW(bitmap.SetWidth(std::numeric_limits<int>::max()), vcl::EOutOfResources);
    // The first width over the limit: 89478484 * 24 + 31 is exactly the largest int, so one pixel
    // more would overflow.
    EXPECT_THROW(bitmap.SetWidth((std::numeric_limits<int>::max() - 31) / 24 + 1),
                 vcl::EOutOfResources);
    // The refusals are raised before the store is released, so the 2 by 2 bitmap is still there.
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Height(), 2);
}

TEST(Bitmap, CanvasDrawsIntoThePixels) {
    vcl::TBitmap bitmap;
    FillDistinct(bitmap, 4, 4);
    vcl::TCanvas& canvas = bitmap.Canvas();
    canvas.SetBrushColor(0x00332211);
    // The right and bottom edges are exclusive, so this covers pixels 0 to 3 each way.
    const RECT all{0, 0, 4, 4};
    canvas.FillRect(all);
    // 0x00BBGGRR on the surface is blue, green, red in the store.
    const std::vector<std::uint8_t> expected{0x33, 0x22, 0x11, 0x33, 0x22, 0x11,
                                             0x33, 0x22, 0x11, 0x33, 0x22, 0x11};
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(PixelRow(bitmap, y), expected);
}

// A system colour paints as the system's own brush of that element: the
// left pixel filled with ours, the right one with the system's.
TEST(Colors, SystemColoursPaintAsTheSystemsBrushes) {
    struct TSystemColour {
        const char* name;
        vcl::TColor color;
        int element;
    };
    const TSystemColour colours[] = {{"clBtnFace", vcl::clBtnFace, COLOR_BTNFACE},
                                     {"clWindow", vcl::clWindow, COLOR_WINDOW},
                                     {"clWindowText", vcl::clWindowText, COLOR_WINDOWTEXT}};
    vcl::TBitmap bitmap;
    FillDistinct(bitmap, 2, 1);
    vcl::TCanvas& canvas = bitmap.Canvas();
    // The pixel at x of the row, as one number.
    const auto pixel = [](const std::vector<std::uint8_t>& row, std::size_t x) {
        // The first byte is the lowest: 0x33, 0x22, 0x11 read as 0x112233.
        return std::uint32_t{row[3 * x]} | std::uint32_t{row[3 * x + 1]} << 8 |
               std::uint32_t{row[3 * x + 2]} << 16;
    };
    std::set<std::uint32_t> painted;
    for (const TSystemColour& c : colours) {
        SCOPED_TRACE(c.name);
        canvas.SetBrushColor(c.color);
        canvas.FillRect({0, 0, 1, 1});
        const RECT system{1, 0, 2, 1};
        // This call bypasses the canvas and draws straight on its context. The brush belongs to
        // the system, so it is not deleted here.
        ASSERT_NE(FillRect(canvas.Handle(), &system, GetSysColorBrush(c.element)), 0);
        const std::vector<std::uint8_t> row = PixelRow(bitmap, 0);
        EXPECT_EQ(pixel(row, 0), pixel(row, 1));
        // The set drops duplicates, so its size is the number of different colours painted.
        painted.insert(pixel(row, 0));
    }
    // Three different colours, so that taking one element for another shows.
    EXPECT_EQ(painted.size(), 3u);
}

TEST(Colors, PlainColoursStayAndNamesRead) {
    // Not negative, so it is returned as it is, without a look at the system's colours.
    EXPECT_EQ(vcl::ColorToRGB(0x00123456), 0x00123456);
    vcl::TColor color = 0;
    EXPECT_TRUE(vcl::IdentToColor("clBlack", color));
    EXPECT_EQ(color, vcl::clBlack);
    EXPECT_TRUE(vcl::IdentToColor("clWindow", color));
    EXPECT_EQ(color, vcl::clWindow);
    EXPECT_FALSE(vcl::IdentToColor("clNoSuchColour", color));
}

} // namespace
