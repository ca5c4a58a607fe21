// The 24-bit BMP file: the writer every saved bitmap goes through, and the
// reader that takes such a file back into its pixels.
#pragma once

#include "vcl/core/Classes.h"
#include "vcl/core/Graphics.h"

#include <cstdint>
#include <vector>

namespace vcl {

// A file that is not a whole, uncompressed 24-bit BMP.
VCL_DECLARE_EXCEPTION(EInvalidGraphic, Exception);

// Writes the bitmap as a 24-bit BMP file: BITMAPFILEHEADER, a 40-byte
// BITMAPINFOHEADER, rows bottom-up padded with zeros to a multiple of 4
// bytes. A bitmap without a pixel store writes nothing (0 bytes).
void WriteBmp(const TBitmap& bitmap, TStream& stream);

// The pixels of a 24-bit BMP file: rows top first, 3 bytes a pixel in the
// order blue, green, red, no padding.
class TBmpImage {
public:
    TBmpImage(int width, int height, std::vector<std::uint8_t> pixels);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Row r counted from 0 at the top, Width() * 3 bytes.
    const std::uint8_t* Row(int row) const;

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
};

// A file larger than its reader takes.
VCL_DECLARE_EXCEPTION(EGraphicTooLarge, Exception);

// The largest image a reader takes: a file of more bytes, or a header that
// gives a longer side, is refused before any pixel is read.
struct TBmpLimits {
    std::int32_t largestSide = 1 << 15;
    std::int64_t largestFile = 0x7FFFFFFF;
};

// Reads what WriteBmp writes: uncompressed 24-bit rows, bottom-up or
// top-down, without colour table. Anything else, and a file shorter than its
// header says, raises EInvalidGraphic "Bitmap image is not valid"; a file
// beyond the limits raises EGraphicTooLarge "Bitmap image is too large".
TBmpImage ReadBmp(TStream& stream, const TBmpLimits& limits = {});

} // namespace vcl
