/*
 * Draws a test picture in memory and has GDI+ encode it to a file. WriteImageFile starts GDI+ for
 * the one call, fills a pixel buffer, wraps it in a bitmap and saves that with the encoder for the
 * format; a failing GDI+ step raises std::runtime_error.
 */
#include "tests/support/ImageFiles.h"

#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

#include <windows.h>

#include <objidl.h>

#include <gdiplus.h>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

void DisposeBitmap(GpBitmap* bitmap) noexcept {
    GdipDisposeImage(bitmap);
}

void ShutDownGdiPlus(ULONG_PTR token) noexcept {
    GdiplusShutdown(token);
}

// The encoders' class identifiers, as GDI+ lists them.
CLSID Encoder(TImageFormat format) {
    CLSID clsid{0x557CF400, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    // The three identifiers differ only in Data1: Png adds 6, giving 0x557CF406.
    clsid.Data1 += format == TImageFormat::Bmp ? 0 : format == TImageFormat::Jpeg ? 1 : 6;
    return clsid;
}

} // namespace

void WriteImageFile(const std::string& path, int width, int height, TImageFormat format) {
    const GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (GdiplusStartup(&token, &input, nullptr) != Ok)
        throw std::runtime_error("GDI+ did not start");
    // Declared before bitmap, so that the bitmap is disposed of while GDI+ still runs.
    const vcl::TScopedHandle<ULONG_PTR, ShutDownGdiPlus> session(token);

    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double dx = (x + 0.5) / width - 0.5, dy = (y + 0.5) / height - 0.5;
            const double r = dx * dx + dy * dy;
            // r is the squared distance from the centre in fractions of the sides, so the limits
            // are radii 0.4 and 0.5. At 100 by 100, pixel (0,0) has r of about 0.49 and is
            // transparent.
            const std::uint32_t argb = r < 0.16   ? 0xFF901010u
                                       : r < 0.25 ? 0xFF2040C0u
                                                  : 0x00FFFFFFu;
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x)] = argb;
        }
    }
    GpBitmap* made = nullptr;
    // The bitmap uses this buffer without copying it, so pixels must outlive it.
    if (GdipCreateBitmapFromScan0(width, height, width * 4, PixelFormat32bppARGB,
                                  reinterpret_cast<BYTE*>(pixels.data()), &made) != Ok)
        throw std::runtime_error("GDI+ made no bitmap");
    const vcl::TScopedHandle<GpBitmap*, DisposeBitmap> bitmap(made);
    const CLSID encoder = Encoder(format);
    if (GdipSaveImageToFile(bitmap.Get(), vcl::Utf8ToWide(path).c_str(), &encoder, nullptr) != Ok)
        throw std::runtime_error("GDI+ did not write " + path);
}
