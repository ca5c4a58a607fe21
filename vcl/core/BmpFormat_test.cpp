/*
 * Writes small bitmaps with distinct pixels through WriteBmp, checks the bytes against the 24-bit
 * BMP layout, and then turns the same bytes on ReadBmp. The reader tests start from a good file
 * made by WrittenBmp, patch header fields in it with SetU32 or cut it, and read it through a fresh
 * stream. Refusals come in two tables: files that are not valid, and files beyond the limits, for
 * which a stream with a made-up size saves building them. The header offsets used throughout count
 * from the start of the file: 10 pixel offset, 14 info header size, 18 width, 22 height.
 */
#include "vcl/core/BmpFormat.h"

#include "tests/support/Raises.h"
#include "tests/support/TestSupport.h"
#include "vcl/core/ScopedHandles.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testing_files;

// The size follows from the padded rows: 5 by 4 gives 54 + 4 * 16 = 118 bytes, 1 by 1 gives 54 + 4
// = 58. Tests that patch or cut the result rely on these numbers.
std::vector<std::uint8_t> WrittenBmp(int width, int height) {
    vcl::TBitmap bitmap;
    FillDistinct(bitmap, width, height);
    TLimitedStream stream;
    vcl::WriteBmp(bitmap, stream);
    return stream.Bytes();
}

// Each call fills its own stream, so the same bytes can be read again after a change. The image
// outlives the stream because it owns the bytes it was read into.
vcl::TBmpImage ReadBytes(const std::vector<std::uint8_t>& bytes) {
    TLimitedStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    return vcl::ReadBmp(stream);
}

// Stores the value low byte first, as BMP headers hold their numbers: -2 becomes FE FF FF FF. The
// four bytes from `at` must already exist, as nothing here grows the vector.
void SetU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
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
    // An assertion, not an expectation: the next line takes the first 54 bytes and must not run on
    // a shorter file.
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
    // Five pixels fill bytes 0 to 14 of each 16-byte row, so byte 15 is the padding. The pixel
    // comparison above does not cover it.
    for (int stored = 0; stored < 3; ++stored)
        EXPECT_EQ(stream.Bytes()[54 + 16 * stored + 15], 0) << "padding of file row " << stored;
}

TEST(BmpWriter, TheSystemReadsTheFileBackToTheSamePixels) {
    vcl::TBitmap bitmap;
    FillDistinct(bitmap, 7, 4);
    const TTempFolder folder;
    const std::string name = folder.File("system.bmp");
    bitmap.SaveToFile(name);

    // LR_CREATEDIBSECTION keeps the file's own 24-bit layout and gives access to the bits; without
    // it the system would convert the image to the display's format and GetObjectA could not fill
    // a DIBSECTION.
    const vcl::TScopedGdiObject<HBITMAP> loaded(static_cast<HBITMAP>(LoadImageA(
        nullptr, name.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
    ASSERT_TRUE(loaded);
    DIBSECTION section{};
    ASSERT_EQ(GetObjectA(loaded.Get(), sizeof section, &section), static_cast<int>(sizeof section));
    EXPECT_EQ(section.dsBm.bmWidth, 7);
    EXPECT_EQ(section.dsBm.bmHeight, 4);
    EXPECT_EQ(section.dsBm.bmBitsPixel, 24);
    const auto* bits = static_cast<const std::uint8_t*>(section.dsBm.bmBits);
    for (int y = 0; y < 4; ++y) {
        // The bits start with the bottom row, so image row y lies at row 3 - y: the top row starts
        // 3 * 24 = 72 bytes in. A row holds 7 * 3 = 21 bytes of pixels, and the 3 bytes of padding
        // up to bmWidthBytes are left out of the comparison.
        const std::uint8_t* row =
            bits + static_cast<std::size_t>(3 - y) * section.dsBm.bmWidthBytes;
        EXPECT_EQ(std::vector<std::uint8_t>(row, row + 21), PixelRow(bitmap, y)) << "row " << y;
    }
}

// Format and width are set but no height, so there are no rows to store. Empty() is checked first
// to show that the bitmap really is in that state.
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
    // The file needs 78 bytes. A limit of 60 lies past the 54 bytes of headers, so it is the pixel
    // rows that no longer fit.
    TLimitedStream full(60);
    EXPECT_TRUE(RaisesWithMessage<vcl::EWriteError>([&] { vcl::WriteBmp(bitmap, full); },
                                                    "Stream write error"));
}

// Widths 1 to 5 take every amount of row padding (3, 2, 1 and 0 bytes).
TEST(BmpReader, ReadsBackWhatTheWriterWroteForEveryPadding) {
    // The pixel bytes of a row are 3, 6, 9, 12 and 15, stored in rows of 4, 8, 12, 12 and 16.
    // Three rows make a wrong step show up, as the error grows with each row.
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

// One way to damage a good file: spoil changes the bytes in place, and name becomes the last part
// of the test's name, where googletest takes only letters, digits and underscores.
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

// Each case spoils a valid 118-byte file. LastRowCutShort loses only a padding byte, since the
// last stored row ends in one, and is still refused. HugeHeight is over the default side limit of
// 32768 too, but must be reported as invalid, because the file is shorter than its header says. In
// the wrapping cases a 32-bit sum would give 0xFFFFFFF0 + 64 = 48 and 14 + 0xFFFFFFF8 = 6, both
// inside the file.
INSTANTIATE_TEST_SUITE_P(
    Files, BmpReaderRefuses,
    ::testing::Values(
        BadFile{"Empty", [](auto& b) { b.clear(); }},
        BadFile{"HeaderCutShort", [](auto& b) { b.resize(40); }},
        BadFile{"LastRowCutShort", [](auto& b) { b.pop_back(); }},
        BadFile{"NotBm", [](auto& b) { b[0] = 'P'; }},
        BadFile{"ThirtyTwoBits", [](auto& b) { b[28] = 32; }},
        BadFile{"Compressed", [](auto& b) { b[30] = 1; }},
        BadFile{"ColourTable", [](auto& b) { b[46] = 2; }},
        BadFile{"ZeroWidth", [](auto& b) { SetU32(b, 18, 0); }},
        BadFile{"HugeHeight", [](auto& b) { SetU32(b, 22, 0x7FFFFFFF); }},
        BadFile{"PixelsInsideTheHeader", [](auto& b) { SetU32(b, 10, 20); }},
        // Offsets that a 32-bit sum would wrap back into the file.
        BadFile{"PixelsBeyondTheAddressRange", [](auto& b) { SetU32(b, 10, 0xFFFFFFF0u); }},
        BadFile{"InfoHeaderBeyondTheAddressRange", [](auto& b) { SetU32(b, 14, 0xFFFFFFF8u); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A file of any claimed size whose bytes are a header followed by nothing
// but zeros; it counts the bytes read from it.
class TClaimedSizeStream final : public vcl::TStream {
public:
    TClaimedSizeStream(std::vector<std::uint8_t> header, std::int64_t size)
        : header_(std::move(header)), size_(size) {}
    // Delivers the full count at any time, even past the claimed size, so a reader that asks for
    // too much shows up in the count and not as a short read.
    std::int32_t Read(void* buffer, std::int32_t count) override {
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (std::int32_t i = 0; i < count; ++i, ++read)
            out[i] = read < static_cast<std::int64_t>(header_.size())
                         ? header_[static_cast<std::size_t>(read)]
                         : 0;
        return count;
    }
    std::int32_t Write(const void*, std::int32_t) override { return 0; }
    std::int64_t Size() const override { return size_; }

    // Both the read position and the count that the test checks; it runs on across calls.
    std::int64_t read = 0;

private:
    std::vector<std::uint8_t> header_;
    std::int64_t size_;
};

// The header's sides and the size the stream claims are set separately. A negative height stands
// for a top-down file.
struct LargeFile {
    const char* name;
    std::int32_t width, height;
    std::int64_t size;
};

class BmpReaderLimits : public ::testing::TestWithParam<LargeFile> {};

// Beyond the reader's limits the file is refused: a file of more bytes than
// the limit before anything is read, one whose header claims a longer side
// after its one read, before its pixels are looked at.
TEST_P(BmpReaderLimits, RefuseBeforeThePixelsAreRead) {
    constexpr std::int64_t kLargestFile = 64 << 20;
    std::vector<std::uint8_t> header = WrittenBmp(1, 1);
    // Drops the single 4-byte pixel row, leaving the 54 header bytes; the stream supplies zeros
    // for the rest.
    header.resize(54);
    SetU32(header, 18, static_cast<std::uint32_t>(GetParam().width));
    SetU32(header, 22, static_cast<std::uint32_t>(GetParam().height));
    TClaimedSizeStream stream(header, GetParam().size);
    EXPECT_TRUE(RaisesWithMessage<vcl::EGraphicTooLarge>(
        [&] {
            vcl::ReadBmp(stream, {4000, kLargestFile});
        },
        "Bitmap image is too large"));
    // Tells the two refusals apart. Over the file limit nothing may have been read; otherwise the
    // whole file was read exactly once, for example 54 + 12004 = 12058 bytes for WideButShort.
    EXPECT_EQ(stream.read, GetParam().size > kLargestFile ? 0 : GetParam().size);
}

// The sides of 4001 are one over the limit of 4000, in files whose size matches their header (4001
// * 3 = 12003, padded to 12004), so only the side can be the reason. The 100 by 100 cases have
// allowed sides, so only the size can be.
INSTANTIATE_TEST_SUITE_P(
    Files, BmpReaderLimits,
    ::testing::Values(LargeFile{"TwentyThousandSquare", 20000, 20000, 1'200'000'054},
                      LargeFile{"WideButShort", 4001, 1, 54 + 12004},
                      LargeFile{"TallTopDown", 1, -4001, 54 + 4 * 4001},
                      LargeFile{"TwoGigabytes", 100, 100, 0x7FFFFFFF},
                      LargeFile{"JustOverSixtyFourMegabytes", 100, 100, (64 << 20) + 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Both limits are inclusive: the width equals the largest side, 5, and the 118 bytes equal the
// largest file.
TEST(BmpReader, TakesAnImageAtItsLimits) {
    const std::vector<std::uint8_t> bytes = WrittenBmp(5, 4);
    TLimitedStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    const vcl::TBmpImage image = vcl::ReadBmp(stream, {5, static_cast<std::int64_t>(bytes.size())});
    EXPECT_EQ(image.Width(), 5);
}

} // namespace
