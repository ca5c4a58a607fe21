/*
 * Asks for a file through a replaceable function: SelectFile calls whatever Chooser holds, which
 * is the system's open dialog until a TScopedFileChooser swaps in another for its lifetime.
 */
#include "vcl/window/FileDialog.h"

#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <utility>

#include <commdlg.h>

namespace vcl {

namespace {

std::optional<std::string> SystemChooser(HWND owner, const std::string& caption,
                                         const std::string& filter, const std::string& start) {
    // The dialog's filter: name and patterns, each ended by a null, and a
    // null after the last.
    std::wstring filtro = Utf8ToWide(filter);
    // "Imagens|*.png;*.jpg" becomes "Imagens", a null, "*.png;*.jpg" and, with the two pushed
    // below, two nulls.
    std::replace(filtro.begin(), filtro.end(), L'|', L'\0');
    filtro.push_back(L'\0');
    filtro.push_back(L'\0');
    const std::wstring title = Utf8ToWide(caption);
    std::wstring file = Utf8ToWide(start);
    // One buffer takes the start path in and brings the picked path out, so it is padded with
    // nulls to at least 32768 characters; a longer start still keeps its ending null.
    file.resize(std::max<std::size_t>(file.size() + 1, 32768), L'\0');
    OPENFILENAMEW info{};
    info.lStructSize = sizeof info;
    info.hwndOwner = owner;
    info.lpstrFilter = filtro.c_str();
    info.lpstrFile = file.data();
    info.nMaxFile = static_cast<DWORD>(file.size());
    info.lpstrTitle = title.c_str();
    info.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    // False means cancelled or failed alike, and both give the caller no file.
    if (!GetOpenFileNameW(&info))
        return std::nullopt;
    // Going through c_str() ends the text at the first null, leaving the padding out of the
    // result.
    return WideToUtf8(file.c_str());
}

TFileChooser& Chooser() {
    static TFileChooser chooser = SystemChooser;
    return chooser;
}

} // namespace

std::optional<std::string> SelectFile(HWND owner, const std::string& caption,
                                      const std::string& filter, const std::string& start) {
    return Chooser()(owner, caption, filter, start);
}

TScopedFileChooser::TScopedFileChooser(TFileChooser chooser)
    : TScopedOverride(Chooser(), std::move(chooser)) {}

} // namespace vcl
