// The meeting point of the library and the rest of the program.
#pragma once

#include <zint.h>

class TBitmap;

// Copies the library's raster of an encoded symbol into the bitmap, row by
// row and byte for byte: the bitmap becomes 24 bits per pixel and takes the
// raster's size. The raster's bytes are already in the bitmap's blue, green,
// red order (the colour texts are written that way round).
void SymbolToBitmap(const zint_symbol& symbol, TBitmap& bitmap);
