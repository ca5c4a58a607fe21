#include "zint/uZintInterface.h"

#include "zint/uBitMapOverriden.h"

#include <cstddef>
#include <cstring>

void SymbolToBitmap(const zint_symbol& symbol, TBitmap& bitmap) {
    bitmap.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    bitmap.SetSize(symbol.bitmap_width, symbol.bitmap_height);
    if (bitmap.Empty())
        return;
    // The raster's rows follow one another without padding; the bitmap's
    // padding bytes are left as they are.
    const std::size_t rowLength = static_cast<std::size_t>(symbol.bitmap_width) * 3;
    for (int row = 0; row < symbol.bitmap_height; ++row)
        std::memcpy(bitmap.ScanLine(row), symbol.bitmap + rowLength * static_cast<std::size_t>(row),
                    rowLength);
}
