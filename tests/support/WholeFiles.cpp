/*
 * Supplies a naming function that gives a whole-file writer chosen temporary names before
 * generated ones, and a routine that uses up a disk's free space with one file. The two share
 * nothing; the first keeps its counters inside the returned function.
 */
#include "tests/support/WholeFiles.h"

#include "vcl/core/ScopedHandles.h"
#include "vcl/core/WholeFile.h"

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include <windows.h>

namespace testing_files {

vcl::TTemporaryNames PlantedFirst(std::vector<std::string> planted) {
    // How many planted names each temporary file or folder has met so far.
    auto met = std::make_shared<std::map<std::wstring, std::size_t>>();
    return
        [planted = std::move(planted), met](const std::wstring& folder, const std::wstring& stem) {
            // Keyed by folder and stem together, so each temporary file or folder starts at the
            // first planted name. With two names planted, its third request falls through to
            // RunTemporaryName.
            std::size_t& next = (*met)[folder + stem];
            if (next < planted.size())
                return vcl::AnsiToWide(planted[next++]);
            return vcl::RunTemporaryName(folder, stem);
        };
}

void FillDiskLeaving(const std::string& folder, std::int64_t room) {
    ULARGE_INTEGER free{};
    if (!GetDiskFreeSpaceExA(folder.c_str(), &free, nullptr, nullptr))
        throw std::runtime_error("the free space of " + folder + " cannot be read");
    const std::int64_t filler = static_cast<std::int64_t>(free.QuadPart) - room;
    if (filler <= 0)
        return;
    const vcl::TScopedKernelHandle file(CreateFileA((folder + "filler.bin").c_str(), GENERIC_WRITE,
                                                    0, nullptr, CREATE_ALWAYS,
                                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        throw std::runtime_error("the filler of " + folder + " cannot be created");
    const std::vector<char> chunk(65536, 'f');
    for (std::int64_t left = filler; left > 0;) {
        const DWORD count = static_cast<DWORD>(std::min<std::int64_t>(left, chunk.size()));
        DWORD done = 0;
        // A write that fails or takes nothing ends the filling without an error; a short write
        // lowers left by what was taken.
        if (!WriteFile(file.Get(), chunk.data(), count, &done, nullptr) || done == 0)
            break;
        left -= done;
    }
}

} // namespace testing_files
