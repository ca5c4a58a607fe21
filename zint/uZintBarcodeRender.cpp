// Rendering a symbol object into a bitmap: the library's raster, enlarged by
// the object's Scale.
#include "zint/uBitMapOverriden.h"
#include "zint/uZintBarcode.h"
#include "zint/uZintInterface.h"

#include <cmath>
#include <limits>

std::int32_t ScaledSide(std::int32_t side, float scale) {
    // Exact: a 32-bit side times a 24-bit mantissa fits a double's 53 bits
    // for every side a raster has. Rounded by hand, so that a rounding mode
    // left behind by other code cannot change a size.
    const double product = static_cast<double>(side) * static_cast<double>(scale);
    double nearest = std::floor(product);
    const double fraction = product - nearest;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(nearest, 2.0) != 0.0))
        nearest += 1.0;
    if (!(nearest >= std::numeric_limits<std::int32_t>::min() &&
          nearest <= std::numeric_limits<std::int32_t>::max()))
        throw vcl::EInvalidOperation("Invalid bitmap size");
    return static_cast<std::int32_t>(nearest);
}

void TZintBarcode::RenderToBitmap(TBitmap& destination) {
    EncodeData();
    TBitmap raster;
    SymbolToBitmap(*symbol_, raster);
    destination.SetPixelFormat(raster.PixelFormat());
    const std::int32_t height = ScaledSide(raster.Height(), scale_);
    const std::int32_t width = ScaledSide(raster.Width(), scale_);
    destination.SetSize(width, height);
    // The surfaces keep their default stretch mode; an enlargement repeats
    // pixels without smoothing. A failed copy is not detectable here.
    StretchBlt(destination.Canvas().Handle(), 0, 0, destination.Width(), destination.Height(),
               raster.Canvas().Handle(), 0, 0, raster.Width(), raster.Height(), SRCCOPY);
}
