/*
 * Checks that a raster reaches the bitmap row for row, first in memory and then in a saved file.
 * The rasters are synthetic: TSyntheticRaster fills a zint_symbol whose bitmap pointer leads into
 * its own byte vector, so no encoding takes place and the expected rows come from the same bytes.
 * The memory tests read scan lines from the top row down, while the file tests read the stored
 * rows, which run from the bottom up.
 */
#include "zint/uZintInterface.h"

#include "tests/support/TestSupport.h"
#include "zint/uBitMapOverriden.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <zint.h>

namespace {

using namespace testing_files;

// A record as the library leaves it after encoding, with a raster of our own:
// every byte differs, so a byte out of place shows.
class TSyntheticRaster {
public:
    TSyntheticRaster(int width, int height)
        : symbol_(std::make_unique<zint_symbol>()),
          bytes_(static_cast<std::size_t>(width) * height * 3) {
        for (std::size_t i = 0; i < bytes_.size(); ++i)
            bytes_[i] = static_cast<std::uint8_t>(i * 7 + 1);
        // Without bytes the pointer is null, so an attempt to copy from an empty raster would not
        // go unnoticed.
        symbol_->bitmap = bytes_.empty() ? nullptr : bytes_.data();
        symbol_->bitmap_width = width;
        symbol_->bitmap_height = height;
    }

    const zint_symbol& Symbol() const { return *symbol_; }
    std::vector<std::uint8_t> Row(int row) const {
        const std::size_t length = static_cast<std::size_t>(symbol_->bitmap_width) * 3;
        // At width 5 a row is 15 bytes long, so row 1 covers bytes 15 to 29.
        const auto start = bytes_.begin() + static_cast<std::ptrdiff_t>(length * row);
        return {start, start + static_cast<std::ptrdiff_t>(length)};
    }

private:
    std::unique_ptr<zint_symbol> symbol_;
    // The symbol's bitmap points into this vector, so it must not be resized after construction.
    std::vector<std::uint8_t> bytes_;
};

std::vector<std::uint8_t> BitmapRow(TBitmap& bitmap, int row) {
    const std::uint8_t* start = bitmap.ScanLine(row);
    // Stops at the last pixel, so padding bytes do not enter a comparison of rows.
    return {start, start + bitmap.Width() * 3};
}

TEST(BitMapOverriden, SetSizeGivesBothSides) {
    TBitmap bitmap;
    bitmap.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    bitmap.SetSize(5, 3);
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 3);
    EXPECT_FALSE(bitmap.Empty());
    // One zero side is enough to make the bitmap empty, though the other side keeps its value.
    bitmap.SetSize(2, 0);
    EXPECT_EQ(bitmap.Width(), 2);
    EXPECT_EQ(bitmap.Height(), 0);
    EXPECT_TRUE(bitmap.Empty());
}

TEST(SymbolToBitmap, CopiesEveryRowUnchangedTopRowFirst) {
    const TSyntheticRaster raster(5, 3);
    TBitmap bitmap;
    SymbolToBitmap(raster.Symbol(), bitmap);
    EXPECT_EQ(bitmap.PixelFormat(), vcl::TPixelFormat::pf24bit);
    ASSERT_EQ(bitmap.Width(), 5);
    ASSERT_EQ(bitmap.Height(), 3);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(BitmapRow(bitmap, row), raster.Row(row)) << "row " << row;
}

TEST(SymbolToBitmap, LeavesThePaddingAlone) {
    // Width 3: 9 bytes of pixels and 3 of padding a row.
    const TSyntheticRaster raster(3, 2);
    TBitmap bitmap;
    // Format and size are set in advance to the values SymbolToBitmap sets again. The marker bytes
    // survive only if repeating them keeps the same pixel memory.
    bitmap.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    bitmap.SetSize(3, 2);
    for (int row = 0; row < 2; ++row)
        std::fill_n(bitmap.ScanLine(row) + 9, 3, std::uint8_t{0xAB});
    SymbolToBitmap(raster.Symbol(), bitmap);
    for (int row = 0; row < 2; ++row) {
        EXPECT_EQ(BitmapRow(bitmap, row), raster.Row(row));
        for (int pad = 9; pad < 12; ++pad)
            EXPECT_EQ(bitmap.ScanLine(row)[pad], 0xAB) << "row " << row << " byte " << pad;
    }
}

TEST(SymbolToBitmap, RasterWithoutRowsOrColumnsGivesAnEmptyBitmap) {
    for (const auto& [width, height] : {std::pair{0, 0}, std::pair{4, 0}, std::pair{0, 4}}) {
        const TSyntheticRaster raster(width, height);
        TBitmap bitmap;
        bitmap.SetPixelFormat(vcl::TPixelFormat::pf24bit);
        // Starts with pixels, so the test also shows that an empty raster replaces an earlier
        // size.
        bitmap.SetSize(2, 2);
        SymbolToBitmap(raster.Symbol(), bitmap);
        EXPECT_TRUE(bitmap.Empty());
        EXPECT_EQ(bitmap.Width(), width);
        EXPECT_EQ(bitmap.Height(), height);
    }
}

struct TRowCase {
    int width;
    // The three bytes per pixel rounded up to a multiple of 4: width 1 gives 3 and takes 4, width
    // 5 gives 15 and takes 16, width 4 gives 12 and needs no padding.
    std::size_t rowBytes;
};

class SymbolToBitmapFile : public ::testing::TestWithParam<TRowCase> {};

// The raster's top row ends up last in the file; each file row is the
// raster row followed by zero padding up to the stride.
TEST_P(SymbolToBitmapFile, RowsArePaddedAndStoredBottomUp) {
    const int height = 3;
    const TSyntheticRaster raster(GetParam().width, height);
    TBitmap bitmap;
    SymbolToBitmap(raster.Symbol(), bitmap);
    const TTempFolder folder;
    bitmap.SaveToFile(folder.File("raster.bmp"));
    const std::vector<std::uint8_t> file = ReadFileBytes(folder.File("raster.bmp"));

    const std::size_t rowBytes = GetParam().rowBytes;
    // The 54 bytes are the 14-byte file header and the 40-byte info header of a 24-bit bitmap,
    // which has no colour table. At width 5 the file has 54 + 16 * 3 = 102 bytes.
    ASSERT_EQ(file.size(), 54 + rowBytes * height);
    for (int stored = 0; stored < height; ++stored) {
        const auto start = file.begin() + static_cast<std::ptrdiff_t>(54 + rowBytes * stored);
        const std::vector<std::uint8_t> pixels(start, start + GetParam().width * 3);
        EXPECT_EQ(pixels, raster.Row(height - 1 - stored)) << "file row " << stored;
        // RasterToBitmap does not write these bytes, so the zeros come from the bitmap itself. At
        // width 4 the loop does not run.
        for (std::size_t pad = GetParam().width * 3u; pad < rowBytes; ++pad)
            EXPECT_EQ(start[static_cast<std::ptrdiff_t>(pad)], 0) << "padding of row " << stored;
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, SymbolToBitmapFile,
                         ::testing::Values(TRowCase{1, 4}, TRowCase{2, 8}, TRowCase{3, 12},
                                           TRowCase{4, 12}, TRowCase{5, 16}),
                         [](const auto& info) {
                             return "Width" + std::to_string(info.param.width);
                         });

} // namespace
