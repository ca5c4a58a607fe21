/*
 * Gets the resolved path of an opened handle and compares such paths as exact strings.
 */
#include "vcl/core/FinalPath.h"

#include "vcl/core/SysUtils.h"

namespace vcl {

std::string FinalPathName(HANDLE handle) {
    char final[MAX_PATH * 4] = {};
    const DWORD length =
        GetFinalPathNameByHandleA(handle, final, sizeof final, FILE_NAME_NORMALIZED);
    // When the buffer is too small the call returns the size it needs, so a large result means
    // failure too.
    if (length == 0 || length >= sizeof final)
        return {};
    return std::string(final, length);
}

bool LiesInPlace(const std::string& opened, const std::string& finalFolder,
                 const std::string& name) {
    // An unknown path never counts as in place.
    if (opened.empty() || finalFolder.empty())
        return false;
    return opened == IncludeTrailingPathDelimiter(finalFolder) + name;
}

} // namespace vcl
