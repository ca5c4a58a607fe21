// The owners of the system's handles: each gives back what it holds, the way
// the system asks for it, when its scope ends; none is copied. Every handle
// of ours is held by one of them, so that no path, a failure's included,
// forgets to free one.
//
//   TScopedHandle<H, Free>  any handle freed by one call (Free(handle))
//   TScopedGdiObject<H>     a font, brush or bitmap (DeleteObject)
//   TScopedKernelHandle     a file, event, process or thread (CloseHandle)
//   TScopedMemoryDc         a device context made by CreateCompatibleDC (DeleteDC)
//   TScopedWindowDc         a window's device context, or the screen's (GetDC, ReleaseDC)
//   TScopedPaint            the painting of a window (BeginPaint, EndPaint)
//   TScopedSelection        an object selected into a device context, the one
//                           it replaced put back (SelectObject)
//   TComPtr<I>              a COM interface (Release)
#pragma once

#include <type_traits>
#include <utility>

#include <windows.h>

#include <unknwn.h>

namespace vcl {

// A handle given back with Free(handle) when the owner goes or takes
// another. The owner holds nothing while its handle is null; a kernel handle
// (HANDLE) is not held either when it is INVALID_HANDLE_VALUE, which
// CreateFile and FindFirstFile return on failure.
template <class THandle, auto Free> class TScopedHandle {
public:
    TScopedHandle() = default;
    explicit TScopedHandle(THandle handle) noexcept : handle_(handle) {}
    ~TScopedHandle() { Reset(); }
    TScopedHandle(TScopedHandle&& other) noexcept
        : handle_(std::exchange(other.handle_, THandle())) {}
    TScopedHandle& operator=(TScopedHandle&& other) noexcept {
        Reset(std::exchange(other.handle_, THandle()));
        return *this;
    }

    THandle Get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return Holds(handle_); }
    // Gives back what is held and holds the handle instead.
    void Reset(THandle handle = THandle()) noexcept {
        const THandle previous = std::exchange(handle_, handle);
        if (Holds(previous))
            Free(previous);
    }

private:
    static bool Holds(THandle handle) noexcept {
        if constexpr (std::is_same_v<THandle, HANDLE>)
            return handle != nullptr && handle != INVALID_HANDLE_VALUE;
        else
            return handle != THandle();
    }

    THandle handle_ = THandle();
};

template <class TGdiHandle> using TScopedGdiObject = TScopedHandle<TGdiHandle, DeleteObject>;
using TScopedKernelHandle = TScopedHandle<HANDLE, CloseHandle>;
using TScopedMemoryDc = TScopedHandle<HDC, DeleteDC>;

inline void ReleaseInterface(IUnknown* object) noexcept {
    object->Release();
}
template <class TInterface> using TComPtr = TScopedHandle<TInterface*, ReleaseInterface>;

// The device context of a window's client area, or of the screen for a null
// window, released when the scope ends.
class TScopedWindowDc {
public:
    explicit TScopedWindowDc(HWND window) noexcept : window_(window), dc_(GetDC(window)) {}
    ~TScopedWindowDc() {
        if (dc_ != nullptr)
            ReleaseDC(window_, dc_);
    }
    TScopedWindowDc(const TScopedWindowDc&) = delete;
    TScopedWindowDc& operator=(const TScopedWindowDc&) = delete;

    HDC Get() const noexcept { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// A window's painting (WM_PAINT), ended when the scope ends, also when a step fails.
class TScopedPaint {
public:
    explicit TScopedPaint(HWND window) noexcept
        : window_(window), dc_(BeginPaint(window, &paint_)) {}
    ~TScopedPaint() { EndPaint(window_, &paint_); }
    TScopedPaint(const TScopedPaint&) = delete;
    TScopedPaint& operator=(const TScopedPaint&) = delete;

    HDC Get() const noexcept { return dc_; }
    // The area to paint.
    const RECT& Update() const noexcept { return paint_.rcPaint; }

private:
    HWND window_;
    PAINTSTRUCT paint_{}; // before dc_: BeginPaint fills it
    HDC dc_;
};

// An object selected into a device context; the object it replaced is
// selected again when the scope ends, so that ours can be deleted (the
// system deletes no object while it is selected).
class TScopedSelection {
public:
    TScopedSelection(HDC dc, HGDIOBJ object) noexcept
        : dc_(dc), previous_(SelectObject(dc, object)) {}
    ~TScopedSelection() {
        if (previous_ != nullptr)
            SelectObject(dc_, previous_);
    }
    TScopedSelection(const TScopedSelection&) = delete;
    TScopedSelection& operator=(const TScopedSelection&) = delete;

private:
    HDC dc_;
    HGDIOBJ previous_;
};

} // namespace vcl
