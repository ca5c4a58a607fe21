// Files for the tests and the benchmarks: a folder of their own, removed with
// everything in it, and reading, writing and listing what is there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_files {

// A fresh, empty folder in the temporary folder, removed again with
// everything in it (whatever attributes or links were left there). The path
// ends in a separator.
class TTempFolder {
public:
    explicit TTempFolder(const std::string& prefix = "mesavia-test");
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + name; }
    // Empties the folder again.
    void Clear() const;

private:
    std::string path_;
};

// Deletes a folder (its path ending in a separator) with everything in it:
// attributes are cleared first; links are removed, never followed.
void RemoveTree(const std::string& folder);

// Deletes everything in a folder (its path ending in a separator), as
// RemoveTree does, and keeps the folder.
void ClearFolder(const std::string& folder);

// Creates a folder; raises std::runtime_error when it cannot.
void MakeFolder(const std::string& path);

// Whether a file or folder of that name exists.
bool Exists(const std::string& path);
bool IsFolder(const std::string& path);

// The names in a folder (its path ending in a separator), sorted, without
// "." and "..".
std::vector<std::string> Listing(const std::string& folder);

// The folder a host-side step prepared and named in an environment variable,
// in the form Wine's programs use, ending in a separator; none when unset.
std::optional<std::string> EnvironmentFolder(const char* name);

std::vector<std::uint8_t> ReadFileBytes(const std::string& fileName);
std::string ReadFileText(const std::string& fileName);
void WriteFileText(const std::string& fileName, const std::string& content);

} // namespace testing_files
