// Colours, drawing surfaces and the bitmap.
#pragma once

#include "vcl/core/Classes.h"
#include "vcl/core/ScopedHandles.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <windows.h>

namespace vcl {

// 0x00BBGGRR; a negative value names the system colour in its low byte.
using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clSystemColor = static_cast<TColor>(0xFF000000);
constexpr TColor clWindowText = clSystemColor | COLOR_WINDOWTEXT;
constexpr TColor clBtnFace = clSystemColor | COLOR_BTNFACE;
constexpr TColor clWindow = clSystemColor | COLOR_WINDOW;

// The colour's current value: a system colour becomes GetSysColor of its index.
TColor ColorToRGB(TColor color);
// Reads a colour identifier of a window description ("clBlack", "clMaroon",
// "clBtnFace" ...). Returns false for an unknown name.
bool IdentToColor(std::string_view identifier, TColor& color);
// A colour property of a window description: a number or a colour identifier.
TColor ReadColor(const TFormValue& value, std::string_view property);

// A drawing surface over a device context that someone else owns.
class TCanvas {
public:
    explicit TCanvas(HDC dc = nullptr) : dc_(dc) {}

    HDC Handle() const { return dc_; }
    void SetHandle(HDC dc) { dc_ = dc; }

    void SetBrushColor(TColor color) { brushColor_ = color; }

    // Fills the rectangle with a solid brush of the colour SetBrushColor set.
    void FillRect(const RECT& rect);
    // The area that drawing may change, in the surface's coordinates.
    RECT ClipRect() const;
    // Copies the bitmap at its own size with its top-left corner at (x, y).
    void Draw(int x, int y, const class TBitmap& bitmap);

private:
    HDC dc_ = nullptr;
    TColor brushColor_ = clWhite;
};

// Lends a device context to a canvas for as long as the object lives; the
// canvas draws on none again after.
class TScopedCanvasDc {
public:
    TScopedCanvasDc(TCanvas& canvas, HDC dc) noexcept : canvas_(canvas) { canvas_.SetHandle(dc); }
    ~TScopedCanvasDc() { canvas_.SetHandle(nullptr); }
    TScopedCanvasDc(const TScopedCanvasDc&) = delete;
    TScopedCanvasDc& operator=(const TScopedCanvasDc&) = delete;

private:
    TCanvas& canvas_;
};

enum class TPixelFormat { pfDevice, pf24bit };

// A device-independent bitmap (CreateDIBSection) with a memory device context
// that has it selected. A pfDevice bitmap keeps its pixels in 24 bits too.
// A side of 0 leaves the bitmap without a pixel store.
class TBitmap : public TPersistent {
public:
    TBitmap();

    const char* ClassName() const noexcept override { return "TBitmap"; }

    TPixelFormat PixelFormat() const { return pixelFormat_; }
    // Setting the format the bitmap already has changes nothing.
    void SetPixelFormat(TPixelFormat format);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Setting the side the bitmap already has changes nothing; a change
    // builds a new pixel store (EOutOfResources when the system cannot).
    void SetWidth(int width);
    void SetHeight(int height);

    bool Empty() const { return pixels_ == nullptr; }
    // Bytes from one row's start to the next: (width * 24 + 31) / 32 * 4.
    int Stride() const;
    // Row r counted from 0 at the top; writable for Width() * 3 bytes.
    std::uint8_t* ScanLine(int row);
    const std::uint8_t* ScanLine(int row) const;

    // The drawing surface: a memory device context with this bitmap selected.
    TCanvas& Canvas();
    HBITMAP Handle() const { return bitmap_.Get(); }

    // Creates (or replaces) the file and writes the bitmap into it as a
    // 24-bit BMP file (WriteBmp of vcl/core/BmpFormat.h).
    void SaveToFile(const std::string& fileName) const;

private:
    void Rebuild(int width, int height);
    void ReleaseStore();

    TPixelFormat pixelFormat_ = TPixelFormat::pfDevice;
    int width_ = 0;
    int height_ = 0;
    // Given back from the last up: the bitmap leaves the context before
    // either is deleted.
    TScopedMemoryDc dc_;
    TScopedGdiObject<HBITMAP> bitmap_;
    std::optional<TScopedSelection> selection_; // bitmap_ in dc_
    std::uint8_t* pixels_ = nullptr;            // owned by bitmap_
    TCanvas canvas_;
};

// The stride of a 24-bit row of the given width.
constexpr int Stride24(int width) {
    return (width * 24 + 31) / 32 * 4;
}

} // namespace vcl
