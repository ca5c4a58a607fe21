// The 24-bit BMP file: the writer every saved bitmap goes through, and the
// reader that takes such a file back into its pixels.
#pragma once

#include "vcl/core/Classes.h"
#include "vcl/core/Graphics.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vcl {

// A file that is not a whole, uncompressed 24-bit BMP.
VCL_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

// Writes the bitmap as a 24-bit BMP file: BITMAPFILEHEADER, a 40-byte
// BITMAPINFOHEADER, rows bottom-up padded with zeros to a multiple of 4
// bytes. A bitmap without a pixel store writes nothing (0 bytes).
void WriteBmp(const TBitmap& bitmap, TStream& stream);

// The pixels of a 24-bit BMP file, 3 bytes a pixel in the order blue, green,
// red. The reader keeps the file's bytes as they were read and finds each row
// in them, so that no pixel is copied.
class TBmpImage {
public:
    // Rows top first, no padding.
    TBmpImage(int width, int height, std::vector<std::uint8_t> pixels);
    // Rows inside bytes: the top row at firstRow, the next one rowStep bytes
    // further (negative for a file stored bottom-up).
    TBmpImage(int width, int height, std::vector<std::uint8_t> bytes, std::size_t firstRow,
              std::ptrdiff_t rowStep);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row r counted from 0 at the top, Width() * 3 bytes.
    const std::uint8_t* Row(int row) const {
        return bytes_.data() + static_cast<std::ptrdiff_t>(firstRow_) + rowStep_ * row;
    }

    // The bytes the image was read into, for the next image to be read into
    // (ReadBmp): the image has no pixels after it.
    std::vector<std::uint8_t> TakeBytes() { return std::move(bytes_); }

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> bytes_;
    std::size_t firstRow_;
    std::ptrdiff_t rowStep_;
};

// A file larger than its reader takes.
VCL_DECLARE_EXCEPTION(EGraphicTooLarge, Exception);

// The largest image a reader takes: a file of more bytes is refused before
// anything is read, and one whose header gives a longer side before its
// pixels are looked at.
struct TBmpLimits {
    std::int32_t largestSide = 1 << 15;
    std::int64_t largestFile = 0x7FFFFFFF;
};

// Reads what WriteBmp writes: uncompressed 24-bit rows, bottom-up or
// top-down, without colour table. The stream's size is asked for first, and
// the whole file is then read in one call (one system call for a file), into
// `bytes` (the bytes of the image read before, TakeBytes, so that a folder's
// images are read into one buffer: a fresh one costs more than the read). Anything else, and a file
// shorter than its header says, raises EInvalidGraphic "Bitmap image is not valid"; a file beyond
// the limits raises EGraphicTooLarge "Bitmap image is too large".
TBmpImage ReadBmp(TStream& stream, const TBmpLimits& limits = {},
                  std::vector<std::uint8_t> bytes = {});

} // namespace vcl
