// The entries of a folder that match a pattern, read in a range-for:
//
//     for (const WIN32_FIND_DATAA& entry : vcl::TFileSearch(folder + "*"))
//
// through FindFirstFileA and FindNextFileA, or their wide forms for a pattern
// in UTF-16, each entry once, "." and ".." left out. The search is ended
// (FindClose) when the object goes out of scope. A pattern that matches
// nothing, a folder that cannot be read and a failure part way through all
// end the listing quietly: every caller takes what could be listed, as the
// system's own listing of a folder shows it.
#pragma once

#include "vcl/core/ScopedHandles.h"

#include <cstddef>
#include <iterator>
#include <string>

#include <windows.h>

namespace vcl {

template <class TChar> struct TFindCalls;

template <> struct TFindCalls<char> {
    using TData = WIN32_FIND_DATAA;
    static HANDLE First(const char* pattern, TData& data) { return FindFirstFileA(pattern, &data); }
    static bool Next(HANDLE handle, TData& data) { return FindNextFileA(handle, &data) != 0; }
};

template <> struct TFindCalls<wchar_t> {
    using TData = WIN32_FIND_DATAW;
    static HANDLE First(const wchar_t* pattern, TData& data) {
        return FindFirstFileW(pattern, &data);
    }
    static bool Next(HANDLE handle, TData& data) { return FindNextFileW(handle, &data) != 0; }
};

template <class TChar> class TFileSearch {
    using TCalls = TFindCalls<TChar>;

public:
    using TEntry = typename TCalls::TData;

    // Reads the search: each step fetches the next entry, so that one pass
    // is all there is.
    class TIterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = TEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = const TEntry*;
        using reference = const TEntry&;

        TIterator() = default;
        explicit TIterator(TFileSearch& search) : search_(&search) {}

        const TEntry& operator*() const { return search_->entry_; }
        const TEntry* operator->() const { return &search_->entry_; }
        TIterator& operator++() {
            search_->Advance();
            return *this;
        }
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const { return !search_->found_; }

    private:
        TFileSearch* search_ = nullptr;
    };

    // Starts the search; its first entry is read at once.
    explicit TFileSearch(const std::basic_string<TChar>& pattern)
        : handle_(TCalls::First(pattern.c_str(), entry_)), found_(static_cast<bool>(handle_)) {
        SkipSelfAndParent();
    }
    TFileSearch(const TFileSearch&) = delete;
    TFileSearch& operator=(const TFileSearch&) = delete;

    TIterator begin() { return TIterator(*this); }
    std::default_sentinel_t end() const { return {}; }

private:
    static bool IsSelfOrParent(const TChar* name) {
        return name[0] == TChar('.') &&
               (name[1] == TChar() || (name[1] == TChar('.') && name[2] == TChar()));
    }
    void SkipSelfAndParent() {
        while (found_ && IsSelfOrParent(entry_.cFileName))
            found_ = TCalls::Next(handle_.Get(), entry_);
    }
    void Advance() {
        found_ = TCalls::Next(handle_.Get(), entry_);
        SkipSelfAndParent();
    }

    // Declared before the handle: the first call fills it.
    TEntry entry_{};
    TScopedHandle<HANDLE, FindClose> handle_;
    bool found_;
};

static_assert(std::input_iterator<TFileSearch<char>::TIterator>);
static_assert(std::sentinel_for<std::default_sentinel_t, TFileSearch<wchar_t>::TIterator>);

} // namespace vcl
