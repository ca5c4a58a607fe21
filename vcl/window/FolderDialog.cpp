#include "vcl/window/FolderDialog.h"

#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"

#include <memory>
#include <utility>

#include <objbase.h>
// After windows.h, which it needs.
#include <shlobj.h>

namespace vcl {

namespace {

// Selects the start folder once the chooser is up.
int CALLBACK SelectStart(HWND dialog, UINT message, LPARAM, LPARAM start) {
    if (message == BFFM_INITIALIZED)
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, start);
    return 0;
}

// A start folder that does not exist leaves the chooser at its root: the
// nearest folder above it that exists is the next best.
std::wstring NearestExistingFolder(std::wstring folder) {
    while (!folder.empty() && !DirectoryExists(folder)) {
        const std::size_t separator = folder.find_last_of(L"\\/");
        folder.resize(separator == std::wstring::npos ? 0 : separator);
    }
    return folder;
}

std::optional<std::string> ShellChooser(HWND owner, const std::string& caption,
                                        const std::string& start) {
    const std::wstring title = Utf8ToWide(caption);
    const std::wstring startFolder = NearestExistingFolder(Utf8ToWide(start));
    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    info.lpfn = SelectStart;
    info.lParam = reinterpret_cast<LPARAM>(startFolder.c_str());
    const TScopedHandle<LPITEMIDLIST, CoTaskMemFree> chosen(SHBrowseForFolderW(&info));
    if (!chosen)
        return std::nullopt;
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(chosen.Get(), path))
        return std::nullopt; // not a folder of the file system, which the flags rule out
    return WideToUtf8(path);
}

// Returned by reference so that an override replaces the very object that SelectFolder calls.
TFolderChooser& Chooser() {
    static TFolderChooser chooser = ShellChooser;
    return chooser;
}

} // namespace

std::optional<std::string> SelectFolder(HWND owner, const std::string& caption,
                                        const std::string& start) {
    return Chooser()(owner, caption, start);
}

TScopedFolderChooser::TScopedFolderChooser(TFolderChooser chooser)
    : TScopedOverride(Chooser(), std::move(chooser)) {}

} // namespace vcl
