/*
 * Gives tests a folder of their own and helpers to list, read and write files in it. ClearFolder
 * and RemoveTree call each other to work down a tree, and TTempFolder relies on them from
 * construction to destruction. Folder paths must end in a backslash, since names are appended
 * directly.
 */
#include "tests/support/Files.h"

#include "vcl/core/FileSearch.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <windows.h>

namespace testing_files {

void ClearFolder(const std::string& folder) {
    // Listing gathers the names in full before the first deletion, so removing entries cannot
    // disturb the search.
    for (const std::string& name : Listing(folder)) {
        const std::string path = folder + name;
        // Read before the reset below, which lets read-only entries be deleted but loses nothing
        // needed here.
        const DWORD attributes = GetFileAttributesA(path.c_str());
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        // Tested before the directory bit: a link to a folder has both, and RemoveTree would empty
        // the link's target.
        if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
            RemoveDirectoryA(path.c_str()) || DeleteFileA(path.c_str());
        else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            RemoveTree(path + "\\");
        else
            DeleteFileA(path.c_str());
    }
}

TTempFolder::TTempFolder(const std::string& prefix) {
    static int counter = 0;
    char temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof temp, temp);
    if (length == 0 || length >= sizeof temp)
        throw std::runtime_error("GetTempPathA failed");
    // The process id keeps parallel runs apart, the counter the folders of one run, as in
    // mesavia-test-1234-2.
    path_ = vcl::Format("%s%s-%lu-%d\\", temp, prefix.c_str(), GetCurrentProcessId(), ++counter);
    // Leftovers under a reused process id go first, because MakeFolder throws when the folder
    // exists.
    RemoveTree(path_);
    MakeFolder(path_);
}

TTempFolder::~TTempFolder() {
    RemoveTree(path_);
}

void TTempFolder::Clear() const {
    ClearFolder(path_);
}

void RemoveTree(const std::string& folder) {
    ClearFolder(folder);
    SetFileAttributesA(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(folder.c_str());
}

void MakeFolder(const std::string& path) {
    if (!CreateDirectoryA(path.c_str(), nullptr))
        throw std::runtime_error("cannot create " + path);
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has every bit set, so a missing path would pass the directory test
    // alone.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const WIN32_FIND_DATAA& entry : vcl::TFileSearch(folder + "*"))
        names.emplace_back(entry.cFileName);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> EnvironmentFolder(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    std::string folder = value;
    if (folder.back() != '\\')
        folder += '\\';
    return folder;
}

// A file that cannot be opened gives an empty result, just as an empty file does.
std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string ReadFileText(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileText(const std::string& fileName, const std::string& content) {
    std::ofstream(fileName, std::ios::binary) << content;
}

} // namespace testing_files
