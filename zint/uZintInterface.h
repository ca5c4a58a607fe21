// The meeting point of the library and the rest of the program: the copy of
// the library's raster into a bitmap, and the provisioning of its file.
#pragma once

#include "vcl/core/Classes.h"
#include "vcl/core/ScopedOverride.h"

#include <functional>
#include <memory>
#include <string>

#include <windows.h>

class TBitmap;
struct zint_symbol;

// Copies the library's raster of an encoded symbol into the bitmap, row by
// row and byte for byte: the bitmap becomes 24 bits per pixel and takes the
// raster's size. The raster's bytes are already in the bitmap's blue, green,
// red order (the colour texts are written that way round).
void SymbolToBitmap(const zint_symbol& symbol, TBitmap& bitmap);
// The same for a raster of width * 3 bytes a row, top row first.
void RasterToBitmap(int width, int height, const unsigned char* pixels, TBitmap& bitmap);

// ---------------------------------------------------------------------------
// Library provisioning. At every start the unit makes sure that a file
// zint.dll is present in the Windows system folder, and writes the bytes of
// the program's raw-data resource ZINT_DLL there when it is not.
// ---------------------------------------------------------------------------

// The system folder as the system reports it, without a trailing separator.
std::string SystemFolderPath();

// The unit's start step: writes the library file when none is present. A
// failure (EFCreateError, EWriteError, EResNotFound, EOSError from locking
// the resource) is not caught here; a
// file left incomplete by a failed write is removed, so that the next start
// writes it again.
void uZintInterfaceInitialization();
// The unit's stop step: releases the library path.
void uZintInterfaceFinalization();
// The system folder, "\" and "zint.dll", held from the start step to the stop step.
const std::string& ZintLibraryPath();

// The system services the provisioning uses, replaceable by tests; an empty
// member stands for the system's own.
struct TZintProvisioningHooks {
    // As GetSystemDirectoryA.
    std::function<UINT(LPSTR buffer, UINT size)> getSystemDirectory;
    // Opens the stored library.
    std::function<std::unique_ptr<vcl::TResourceStream>()> openLibraryResource;
    // Creates the library file.
    std::function<std::unique_ptr<vcl::TStream>(const std::string& fileName)> createLibraryFile;
};

// Installs hooks for as long as it lives.
class TScopedZintProvisioningHooks : public vcl::TScopedOverride<TZintProvisioningHooks> {
public:
    explicit TScopedZintProvisioningHooks(TZintProvisioningHooks hooks);
};
