// A search of a folder's entries (FindFirstFileA, FindNextFileA, or their wide
// forms for a pattern in UTF-16), ended (FindClose) when it goes out of scope.
#pragma once

#include <string>

#include <windows.h>

namespace vcl {

class TFileSearch {
public:
    // Starts the search and fills entry with the first match, if any.
    TFileSearch(const std::string& pattern, WIN32_FIND_DATAA& entry)
        : handle_(FindFirstFileA(pattern.c_str(), &entry)) {}
    TFileSearch(const std::wstring& pattern, WIN32_FIND_DATAW& entry)
        : handle_(FindFirstFileW(pattern.c_str(), &entry)) {}
    ~TFileSearch() {
        if (Found())
            FindClose(handle_);
    }
    TFileSearch(const TFileSearch&) = delete;
    TFileSearch& operator=(const TFileSearch&) = delete;

    bool Found() const { return handle_ != INVALID_HANDLE_VALUE; }
    // Fills entry with the next match; false when there is none.
    bool Next(WIN32_FIND_DATAA& entry) const { return FindNextFileA(handle_, &entry) != 0; }
    bool Next(WIN32_FIND_DATAW& entry) const { return FindNextFileW(handle_, &entry) != 0; }

private:
    HANDLE handle_;
};

} // namespace vcl
