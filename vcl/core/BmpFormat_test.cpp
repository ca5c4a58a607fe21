#include "vcl/core/BmpFormat.h"

#include "tests/support/Raises.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testing_files;

// A bitmap whose every byte differs from its neighbours, so that a row or a
// byte out of place shows.
void FillDistinct(vcl::TBitmap& bitmap, int width, int height) {
    bitmap.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    bitmap.SetWidth(width);
    bitmap.SetHeight(height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        for (int i = 0; i < width * 3; ++i)
            row[i] = static_cast<std::uint8_t>(y * 31 + i * 7 + 1);
    }
}

std::vector<std::uint8_t> WrittenBmp(int width, int height) {
    vcl::TBitmap bitmap;
    FillDistinct(bitmap, width, height);
    TLimitedStream stream;
    vcl::WriteBmp(bitmap, stream);
    return stream.Bytes();
}

vcl::TBmpImage ReadBytes(const std::vector<std::uint8_t>& bytes) {
    TLimitedStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return vcl::ReadBmp(stream);
}

void SetU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Widths 1 to 4 take every amount of row padding (3, 2, 1 and 0 bytes).
TEST(BmpReader, ReadsBackWhatTheWriterWroteForEveryPadding) {
    for (int width = 1; width <= 5; ++width) {
        SCOPED_TRACE("width " + std::to_string(width));
        vcl::TBitmap bitmap;
        FillDistinct(bitmap, width, 3);
        TLimitedStream stream;
        vcl::WriteBmp(bitmap, stream);
        const vcl::TBmpImage image = vcl::ReadBmp(stream);
        ASSERT_EQ(image.Width(), width);
        ASSERT_EQ(image.Height(), 3);
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ(std::vector<std::uint8_t>(image.Row(y), image.Row(y) + width * 3),
                      std::vector<std::uint8_t>(bitmap.ScanLine(y), bitmap.ScanLine(y) + width * 3))
                << "row " << y;
    }
}

TEST(BmpReader, ReadsATopDownFileInTheSameRowOrder) {
    std::vector<std::uint8_t> bytes = WrittenBmp(2, 2);
    const vcl::TBmpImage bottomUp = ReadBytes(bytes);
    // Negative height: the stored rows are taken top first, so the same
    // stored bytes read as the rows swapped.
    SetU32(bytes, 22, static_cast<std::uint32_t>(-2));
    const vcl::TBmpImage topDown = ReadBytes(bytes);
    EXPECT_EQ(std::vector<std::uint8_t>(topDown.Row(0), topDown.Row(0) + 6),
              std::vector<std::uint8_t>(bottomUp.Row(1), bottomUp.Row(1) + 6));
}

struct BadFile {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> spoil;
};

class BmpReaderRefuses : public ::testing::TestWithParam<BadFile> {};

TEST_P(BmpReaderRefuses, WithTheInvalidImageFailure) {
    std::vector<std::uint8_t> bytes = WrittenBmp(5, 4);
    GetParam().spoil(bytes);
    EXPECT_TRUE(RaisesWithMessage<vcl::EInvalidGraphic>([&] { ReadBytes(bytes); },
                                                        "Bitmap image is not valid"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BmpReaderRefuses,
    ::testing::Values(BadFile{"Empty", [](auto& b) { b.clear(); }},
                      BadFile{"HeaderCutShort", [](auto& b) { b.resize(40); }},
                      BadFile{"LastRowCutShort", [](auto& b) { b.pop_back(); }},
                      BadFile{"NotBm", [](auto& b) { b[0] = 'P'; }},
                      BadFile{"ThirtyTwoBits", [](auto& b) { b[28] = 32; }},
                      BadFile{"Compressed", [](auto& b) { b[30] = 1; }},
                      BadFile{"ColourTable", [](auto& b) { b[46] = 2; }},
                      BadFile{"ZeroWidth", [](auto& b) { SetU32(b, 18, 0); }},
                      BadFile{"HugeHeight", [](auto& b) { SetU32(b, 22, 0x7FFFFFFF); }},
                      BadFile{"PixelsInsideTheHeader", [](auto& b) { SetU32(b, 10, 20); }}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
