#include "vcl/core/Graphics.h"

#include "vcl/core/BmpFormat.h"
#include "vcl/core/WholeFile.h"

#include <limits>

namespace vcl {

TColor ColorToRGB(TColor color) {
    // clWindow is 0xFF000005, negative as a signed number; its low byte, 5, is the index
    // GetSysColor takes.
    if (color < 0)
        return static_cast<TColor>(GetSysColor(color & 0xFF));
    return color;
}

bool IdentToColor(std::string_view identifier, TColor& color) {
    static constexpr TIdentifierRow<TColor> colors[] = {
        {"clBlack", clBlack},     {"clMaroon", clMaroon}, {"clRed", clRed},
        {"clWhite", clWhite},     {"clWindow", clWindow}, {"clWindowText", clWindowText},
        {"clBtnFace", clBtnFace}, {"clNone", 0x1FFFFFFF},
    };
    const auto* named = FindIdentifier(colors, identifier);
    if (named == nullptr)
        return false;
    color = named->member;
    return true;
}

TColor ReadColor(const TFormValue& value, std::string_view property) {
    // Anything but an identifier is left to AsInteger, which gets the property name along with it.
    if (value.kind != TFormValue::Kind::Identifier)
        return value.AsInteger(property);
    TColor color = clBlack;
    if (!IdentToColor(value.identifier, color))
        RaiseInvalidPropertyValue(property);
    return color;
}

void TCanvas::FillRect(const RECT& rect) {
    const TScopedGdiObject<HBRUSH> brush(
        CreateSolidBrush(static_cast<COLORREF>(ColorToRGB(brushColor_))));
    if (!brush)
        RaiseLastOutOfResources();
    ::FillRect(dc_, &rect, brush.Get());
}

RECT TCanvas::ClipRect() const {
    RECT rect{};
    GetClipBox(dc_, &rect);
    return rect;
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    // Without a store there is nothing to copy, and asking for the canvas would create a context
    // for no use.
    if (bitmap.Empty())
        return;
    // The source canvas is the bitmap's own memory context.
    auto& source = const_cast<TBitmap&>(bitmap).Canvas();
    BitBlt(dc_, x, y, bitmap.Width(), bitmap.Height(), source.Handle(), 0, 0, SRCCOPY);
}

TBitmap::TBitmap() = default;

void TBitmap::SetPixelFormat(TPixelFormat format) {
    if (format == pixelFormat_)
        return;
    pixelFormat_ = format;
    // Both formats store 24 bits, yet the store is still replaced and the old pixels are lost.
    Rebuild(width_, height_);
}

void TBitmap::SetWidth(int width) {
    if (width != width_)
        Rebuild(width, height_);
}

void TBitmap::SetHeight(int height) {
    if (height != height_)
        Rebuild(width_, height);
}

int TBitmap::Stride() const {
    return Stride24(width_);
}

std::uint8_t* TBitmap::ScanLine(int row) {
    return const_cast<std::uint8_t*>(static_cast<const TBitmap&>(*this).ScanLine(row));
}

const std::uint8_t* TBitmap::ScanLine(int row) const {
    if (pixels_ == nullptr || row < 0 || row >= height_)
        throw EInvalidOperation("Scan line index out of range");
    GdiFlush(); // pending drawing must reach the pixels before they are read
    // Rows lie bottom-up. At width 3 and height 2 the stride is 12, so row 0 starts at byte 12 and
    // row 1 at byte 0.
    return pixels_ + static_cast<std::size_t>(height_ - 1 - row) * Stride();
}

TCanvas& TBitmap::Canvas() {
    if (!dc_) {
        dc_.Reset(CreateCompatibleDC(nullptr));
        if (!dc_)
            RaiseOutOfResources();
        // An empty bitmap gets a context as well; Rebuild selects the store into it once there is
        // one.
        if (bitmap_)
            selection_.emplace(dc_.Get(), bitmap_.Get());
        canvas_.SetHandle(dc_.Get());
    }
    return canvas_;
}

void TBitmap::ReleaseStore() {
    // The selection goes first, because GDI does not delete a bitmap that is still selected into a
    // context.
    selection_.reset();
    bitmap_.Reset();
    pixels_ = nullptr;
}

void TBitmap::Rebuild(int width, int height) {
    if (width < 0 || height < 0)
        throw EInvalidOperation("Invalid bitmap size");
    // The store must be addressable: the stride itself, then stride times
    // height, may not overflow; the width is checked before the stride is formed.
    if (width > (std::numeric_limits<int>::max() - 31) / 24 ||
        static_cast<std::int64_t>(Stride24(width)) * height >
            std::numeric_limits<std::int32_t>::max())
        RaiseOutOfResources();

    // The size checks come before this point, so a refused size leaves the old picture and sides
    // intact.
    ReleaseStore();
    width_ = width;
    height_ = height;
    if (width == 0 || height == 0)
        return;

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // positive: bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    bitmap_.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap_) {
        // The old store is already gone, so the sides fall back to 0 to agree with the missing
        // pixels.
        width_ = height_ = 0;
        RaiseOutOfResources();
    }
    pixels_ = static_cast<std::uint8_t*>(bits);
    if (dc_)
        selection_.emplace(dc_.Get(), bitmap_.Get());
}

void TBitmap::SaveToFile(const std::string& fileName) const {
    WriteWholeFile(fileName, [this](TStream& stream) { WriteBmp(*this, stream); });
}

} // namespace vcl
