// Rendering a symbol object into a bitmap: the library's raster, enlarged by
// the object's Scale.
#include "zint/uBitMapOverriden.h"
#include "zint/uZintBarcode.h"
#include "zint/uZintInterface.h"

#include <cmath>
#include <limits>

#include <zint.h>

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
    StretchRaster(symbol_->bitmap_width, symbol_->bitmap_height, symbol_->bitmap, scale_,
                  destination);
}

TZintRaster TZintBarcode::EncodeToRaster() {
    EncodeData();
    TZintRaster raster;
    raster.width = symbol_->bitmap_width;
    raster.height = symbol_->bitmap_height;
    raster.scale = scale_;
    // The sizes that drawing will need fail now, as a rendering would.
    ScaledSide(raster.height, raster.scale);
    ScaledSide(raster.width, raster.scale);
    if (symbol_->bitmap != nullptr && raster.width > 0 && raster.height > 0)
        raster.pixels.assign(symbol_->bitmap,
                             symbol_->bitmap + static_cast<std::size_t>(raster.width) *
                                                   static_cast<std::size_t>(raster.height) * 3);
    return raster;
}

void TZintBarcode::DrawRaster(const TZintRaster& raster, TBitmap& destination) {
    StretchRaster(raster.width, raster.height,
                  raster.pixels.empty() ? nullptr : raster.pixels.data(), raster.scale,
                  destination);
}

void TZintBarcode::StretchRaster(std::int32_t width, std::int32_t height,
                                 const unsigned char* pixels, float scale, TBitmap& destination) {
    if (!rasterBitmap_)
        rasterBitmap_ = std::make_unique<TBitmap>();
    TBitmap& raster = *rasterBitmap_;
    RasterToBitmap(width, height, pixels, raster);
    destination.SetPixelFormat(raster.PixelFormat());
    const std::int32_t scaledHeight = ScaledSide(raster.Height(), scale);
    const std::int32_t scaledWidth = ScaledSide(raster.Width(), scale);
    destination.SetSize(scaledWidth, scaledHeight);
    // The surfaces keep their default stretch mode; an enlargement repeats
    // pixels without smoothing. A failed copy is not detectable here.
    StretchBlt(destination.Canvas().Handle(), 0, 0, destination.Width(), destination.Height(),
               raster.Canvas().Handle(), 0, 0, raster.Width(), raster.Height(), SRCCOPY);
}
