/*
 * Runs the folder search, narrow and wide, on real files and compares the names it finds.
 * SortedNames collects and sorts them, so the order in which the system lists a folder does not
 * matter.
 */
#include "vcl/core/FileSearch.h"

#include "tests/support/Files.h"
#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <windows.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using namespace testing_files;

template <class TChar>
std::vector<std::basic_string<TChar>> SortedNames(const std::basic_string<TChar>& pattern) {
    std::vector<std::basic_string<TChar>> names;
    // The character type is deduced from the pattern, so one helper serves both forms. Each name
    // is copied out because the next step overwrites the entry.
    for (const auto& entry : vcl::TFileSearch(pattern))
        names.emplace_back(entry.cFileName);
    std::sort(names.begin(), names.end());
    return names;
}

// Every entry once, the first one too; only "." and ".." themselves are left
// out, not names that merely begin with dots.
TEST(FileSearch, ListsEachEntryOnceWithoutSelfAndParent) {
    const TTempFolder folder;
    for (const char* name : {"a", ".x", "..y"})
        WriteFileText(folder.File(name), "x");
    MakeFolder(folder.File("sub"));
    // Must not appear in the results: the search does not descend into subfolders.
    WriteFileText(folder.File("sub\\inner"), "x");

    // "..y" sorts before ".x" because '.' has a lower code than 'x'.
    EXPECT_THAT(SortedNames(folder.Path() + "*"), ElementsAre("..y", ".x", "a", "sub"));
    EXPECT_THAT(SortedNames(vcl::AnsiToWide(folder.Path()) + L"*"),
                ElementsAre(L"..y", L".x", L"a", L"sub"));
}

TEST(FileSearch, FolderThatIsMissingOrEmptyListsNothing) {
    const TTempFolder folder;
    EXPECT_THAT(SortedNames(folder.Path() + "*"), IsEmpty());
    // Here the first call itself fails, so there is no entry to read or skip.
    EXPECT_THAT(SortedNames(folder.Path() + "missing\\*"), IsEmpty());
    EXPECT_THAT(SortedNames(vcl::AnsiToWide(folder.Path()) + L"missing\\*"), IsEmpty());
}

// The wide search gives names that no code page holds as they are.
TEST(FileSearch, WideSearchKeepsLettersOfNoCodePage) {
    const TTempFolder folder;
    const std::wstring name = L"\u03c9\u4e2d\u0416";
    const std::wstring path = vcl::AnsiToWide(folder.Path()) + name;
    // The temporary handle closes at the end of this statement, before the search and the
    // deletion.
    ASSERT_TRUE(vcl::TScopedKernelHandle(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr)));

    EXPECT_THAT(SortedNames(vcl::AnsiToWide(folder.Path()) + L"*"), ElementsAre(name));
    DeleteFileW(path.c_str());
}

} // namespace
