/*
 * Copies a packed 24-bit raster into a bitmap and, separately, keeps zint.dll present in the
 * Windows system folder. The start step composes the path, tests for the file, and opens the
 * resource and writes it only when the file is absent. The path stays in a file-level string until
 * the stop step. The system query, the resource and the new file each go through a small function
 * that prefers a hook over the system's own service.
 */
#include "zint/uZintInterface.h"

#include "vcl/core/SysUtils.h"
#include "zint/uBitMapOverriden.h"

#include <array>
#include <cstddef>
#include <cstring>
#include <utility>

#include <zint.h>

void SymbolToBitmap(const zint_symbol& symbol, TBitmap& bitmap) {
    RasterToBitmap(symbol.bitmap_width, symbol.bitmap_height, symbol.bitmap, bitmap);
}

void RasterToBitmap(int width, int height, const unsigned char* pixels, TBitmap& bitmap) {
    bitmap.SetPixelFormat(vcl::TPixelFormat::pf24bit);
    bitmap.SetSize(width, height);
    // With no columns or no rows there is nothing to copy, and pixels may then be null, so the
    // function ends before it is read.
    if (bitmap.Empty())
        return;
    // The raster's rows follow one another without padding; the bitmap's
    // padding bytes are left as they are.
    const std::size_t rowLength = static_cast<std::size_t>(width) * 3;
    // The rows are copied one at a time because the bitmap's stride can exceed rowLength: at width
    // 3 a row holds 9 bytes but takes 12, so a single copy would put the second row 3 bytes early.
    for (int row = 0; row < height; ++row)
        std::memcpy(bitmap.ScanLine(row), pixels + rowLength * static_cast<std::size_t>(row),
                    rowLength);
}

// ---------------------------------------------------------------------------
// Library provisioning
// ---------------------------------------------------------------------------

namespace {

const char* const kLibraryFileName = "zint.dll";
const char* const kLibraryResourceName = "ZINT_DLL";

TZintProvisioningHooks provisioningHooks;
std::string libraryPath;

UINT GetSystemDirectoryThroughHooks(LPSTR buffer, UINT size) {
    if (provisioningHooks.getSystemDirectory)
        return provisioningHooks.getSystemDirectory(buffer, size);
    return GetSystemDirectoryA(buffer, size);
}

std::unique_ptr<vcl::TResourceStream> OpenLibraryResource() {
    if (provisioningHooks.openLibraryResource)
        return provisioningHooks.openLibraryResource();
    return std::make_unique<vcl::TResourceStream>(GetModuleHandleA(nullptr), kLibraryResourceName,
                                                  RT_RCDATA);
}

std::unique_ptr<vcl::TStream> CreateLibraryFile(const std::string& fileName) {
    if (provisioningHooks.createLibraryFile)
        return provisioningHooks.createLibraryFile(fileName);
    return std::make_unique<vcl::TFileStream>(fileName, vcl::TFileMode::fmCreate);
}

// One write of the whole resource. A file that the write left incomplete
// would pass the presence test at every later start, so it is removed.
void WriteLibraryFile(const std::string& fileName) {
    // Opened before the file is created, so a missing resource raises without leaving an empty
    // file behind.
    const std::unique_ptr<vcl::TResourceStream> resource = OpenLibraryResource();
    std::unique_ptr<vcl::TStream> file = CreateLibraryFile(fileName);
    try {
        file->WriteBuffer(resource->Memory(), static_cast<std::int32_t>(resource->Size()));
    } catch (...) {
        // The stream must be closed first, since an open handle can keep DeleteFileA from removing
        // the file.
        file.reset();
        DeleteFileA(fileName.c_str());
        throw;
    }
}

} // namespace

std::string SystemFolderPath() {
    // Zeroed, so a call that writes nothing gives an empty path.
    std::array<char, MAX_PATH + 1> block{};
    GetSystemDirectoryThroughHooks(block.data(), MAX_PATH);
    return vcl::ExcludeTrailingPathDelimiter(block.data());
}

void uZintInterfaceInitialization() {
    libraryPath = SystemFolderPath() + "\\" + kLibraryFileName;
    // Present is enough: size, version and content of the file do not matter.
    if (!vcl::FileExists(libraryPath))
        WriteLibraryFile(libraryPath);
}

void uZintInterfaceFinalization() {
    // The swap gives up the string's storage too, which clear() need not do.
    std::string().swap(libraryPath);
}

const std::string& ZintLibraryPath() {
    return libraryPath;
}

TScopedZintProvisioningHooks::TScopedZintProvisioningHooks(TZintProvisioningHooks hooks)
    : TScopedOverride(provisioningHooks, std::move(hooks)) {}
