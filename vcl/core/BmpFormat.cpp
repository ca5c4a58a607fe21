/*
 * Writes a bitmap as an uncompressed 24-bit BMP and reads such files back without copying their
 * pixels. WriteBmp builds the whole file in one buffer and sends it in one write. ReadBmp loads
 * the whole file, checks size and header before it computes a pixel address, then moves the buffer
 * into a TBmpImage together with the offset of the top row and a signed step between rows. A
 * malformed file raises EInvalidGraphic, one past the caller's limits EGraphicTooLarge.
 */
#include "vcl/core/BmpFormat.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vcl {

namespace {

constexpr std::uint32_t kFileHeaderSize = 14;
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize;
// Goes out low byte first: 0x42 is "B", 0x4D is "M".
constexpr std::uint16_t kBmpSignature = 0x4D42; // "BM"

// Appends little-endian numbers to a byte buffer.
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    void U16(std::uint16_t value) {
        // Shifting takes the bytes out by value, so the result does not depend on the machine's
        // byte order.
        for (int i = 0; i < 2; ++i)
            out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void U32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }

private:
    std::vector<std::uint8_t>& out_;
};

// Reads little-endian numbers at fixed offsets of a byte buffer.
class LittleEndianReader {
public:
    explicit LittleEndianReader(const std::uint8_t* in) : in_(in) {}
    std::uint32_t U16(std::size_t at) const { return Value(at, 2); }
    std::uint32_t U32(std::size_t at) const { return Value(at, 4); }
    std::int32_t I32(std::size_t at) const { return static_cast<std::int32_t>(Value(at, 4)); }

private:
    // Starts at the highest byte and shifts down, so 36 00 00 00 in hex gives 0x36, or 54. Nothing
    // checks the range: the buffer must reach past at + size. ReadBmp's last field ends at byte
    // 49, within the 54 bytes that ReadFileBytes demands.
    std::uint32_t Value(std::size_t at, int size) const {
        std::uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | in_[at + static_cast<std::size_t>(i)];
        return value;
    }
    const std::uint8_t* in_;
};

[[noreturn]] void RaiseInvalidGraphic() {
    throw EInvalidGraphic("Bitmap image is not valid");
}

[[noreturn]] void RaiseTooLarge() {
    throw EGraphicTooLarge("Bitmap image is too large");
}

// The file's bytes in `bytes`: its size, checked against the limits before
// anything is read, then the whole file in one read.
void ReadFileBytes(TStream& stream, const TBmpLimits& limits, std::vector<std::uint8_t>& bytes) {
    const std::int64_t size = stream.Size();
    // Tested before the buffer grows, so an oversized file costs no memory.
    if (size > limits.largestFile)
        RaiseTooLarge();
    // A file shorter than both headers could not be parsed; the upper bound keeps the size within
    // ReadBuffer's 32-bit count.
    if (size < kPixelOffset || size > std::numeric_limits<std::int32_t>::max())
        RaiseInvalidGraphic();
    bytes.resize(static_cast<std::size_t>(size));
    stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(size));
}

} // namespace

void WriteBmp(const TBitmap& bitmap, TStream& stream) {
    // Nothing is written, not even a header, so the result is no file that ReadBmp accepts.
    if (bitmap.Empty())
        return;
    const int width = bitmap.Width();
    const int height = bitmap.Height();
    // BMP rows are padded to a multiple of four bytes: a width of 5 has 15 pixel bytes and a
    // stride of 16. With a height of 2 the image takes 32 bytes and the file 86.
    const std::uint32_t stride = static_cast<std::uint32_t>(Stride24(width));
    const std::uint32_t imageSize = stride * static_cast<std::uint32_t>(height);

    std::vector<std::uint8_t> file;
    file.reserve(kPixelOffset + imageSize);
    LittleEndianWriter out(file);
    out.U16(kBmpSignature);            // bfType "BM"
    out.U32(kPixelOffset + imageSize); // bfSize
    out.U16(0);                        // bfReserved1
    out.U16(0);                        // bfReserved2
    out.U32(kPixelOffset);             // bfOffBits
    out.U32(kInfoHeaderSize);          // biSize
    out.I32(width);                    // biWidth
    out.I32(height);                   // biHeight: positive, rows bottom-up
    out.U16(1);                        // biPlanes
    out.U16(24);                       // biBitCount
    out.U32(BI_RGB);                   // biCompression
    out.U32(imageSize);                // biSizeImage
    out.I32(0);                        // biXPelsPerMeter
    out.I32(0);                        // biYPelsPerMeter
    out.U32(0);                        // biClrUsed
    out.U32(0);                        // biClrImportant

    // The bottom row goes first; padding goes out as zeros whatever the
    // store holds there.
    const std::size_t pixelBytes = static_cast<std::size_t>(width) * 3;
    file.resize(kPixelOffset + imageSize, 0);
    for (int stored = 0; stored < height; ++stored)
        std::memcpy(file.data() + kPixelOffset + static_cast<std::size_t>(stored) * stride,
                    bitmap.ScanLine(height - 1 - stored), pixelBytes);
    stream.WriteBuffer(file.data(), static_cast<std::int32_t>(file.size()));
}

// For tightly packed pixels, top row first: the rows start at offset 0 and follow each other every
// width * 3 bytes, without padding.
TBmpImage::TBmpImage(int width, int height, std::vector<std::uint8_t> pixels)
    : TBmpImage(width, height, std::move(pixels), 0, static_cast<std::ptrdiff_t>(width) * 3) {}

// bytes may hold more than pixels, such as a whole file. firstRow is the offset of the top row,
// and rowStep leads from a row to the one below it, negative when the rows are stored bottom-up.
TBmpImage::TBmpImage(int width, int height, std::vector<std::uint8_t> bytes, std::size_t firstRow,
                     std::ptrdiff_t rowStep)
    : width_(width), height_(height), bytes_(std::move(bytes)), firstRow_(firstRow),
      rowStep_(rowStep) {}

// bytes serves as the read buffer: its storage is reused when large enough and ends up in the
// returned image.
TBmpImage ReadBmp(TStream& stream, const TBmpLimits& limits, std::vector<std::uint8_t> bytes) {
    ReadFileBytes(stream, limits, bytes);
    const LittleEndianReader in(bytes.data());
    // bfSize and biSizeImage are not read; the stream's own size decides below whether the pixels
    // fit.
    const std::uint32_t pixelOffset = in.U32(10); // bfOffBits
    const std::uint32_t infoSize = in.U32(14);    // biSize
    const std::int32_t width = in.I32(18);        // biWidth
    const std::int32_t storedHeight = in.I32(22); // biHeight: negative when top-down
    const std::uint32_t bitCount = in.U16(28);    // biBitCount
    const std::uint32_t compression = in.U32(30); // biCompression
    const std::uint32_t colorsUsed = in.U32(46);  // biClrUsed
    // An info header longer than 40 bytes is accepted, since the later versions keep these fields
    // at the same offsets. Offset 26 is biPlanes, which must be 1.
    if (in.U16(0) != kBmpSignature || infoSize < kInfoHeaderSize || in.U16(26) != 1 ||
        bitCount != 24 || compression != BI_RGB || colorsUsed != 0)
        RaiseInvalidGraphic();
    // Checked before any size is computed, so that nothing below overflows.
    constexpr std::int32_t kLargestSide = 1 << 15;
    // Bounding the height on both sides also makes the negation below valid, which the smallest
    // 32-bit integer would overflow. A side above 32768 counts as invalid here, even when the
    // caller's limit is lower.
    if (width <= 0 || width > kLargestSide || storedHeight == 0 || storedHeight < -kLargestSide ||
        storedHeight > kLargestSide)
        RaiseInvalidGraphic();
    const bool bottomUp = storedHeight > 0;
    const int height = bottomUp ? storedHeight : -storedHeight;
    if (width > limits.largestSide || height > limits.largestSide)
        RaiseTooLarge();
    // Includes the padding, so the check below demands it for the last row too; extra bytes after
    // the pixels are accepted.
    const std::size_t stride = static_cast<std::size_t>(Stride24(width));
    // In 64 bits: the header's offsets may be anything, and a 32-bit size_t
    // would wrap around.
    if (std::uint64_t{pixelOffset} < std::uint64_t{kFileHeaderSize} + infoSize ||
        std::uint64_t{bytes.size()} <
            std::uint64_t{pixelOffset} + std::uint64_t{stride} * static_cast<std::uint64_t>(height))
        RaiseInvalidGraphic();

    const auto step = static_cast<std::ptrdiff_t>(stride);
    // For a bottom-up image of 5 by 2 with its pixels at 54, the top row is at 54 + 16 = 70 and a
    // step of -16 leads to the bottom row at 54. Stored top-down, it starts at 54 and steps by 16.
    const std::size_t top =
        pixelOffset + (bottomUp ? stride * static_cast<std::size_t>(height - 1) : 0);
    return TBmpImage(width, height, std::move(bytes), top, bottomUp ? -step : step);
}

} // namespace vcl
