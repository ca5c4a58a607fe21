#include "app/Limpeza.h"

#include "tests/support/Files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using namespace testing_files;

// Notes what the clearing tells, in order.
TAcompanhamentoDaLimpeza Anotando(std::vector<std::string>& notas) {
    return {
        [&notas](std::int64_t entradas) { notas.push_back("listada " + std::to_string(entradas)); },
        [&notas] { notas.push_back("tratada"); }};
}

TEST(TesteDoApagarPasta, RemovesEverythingAndTheFolder) {
    TTempFolder folder;
    const std::string root = folder.Path() + "x\\";
    MakeFolder(root);
    MakeFolder(root + "a");
    MakeFolder(root + "a\\b");
    MakeFolder(root + ".dotted");
    WriteFileText(root + "a\\b\\deep.txt", "x");
    WriteFileText(root + "a\\file", "x");
    WriteFileText(root + ".dotted\\y", "x");
    WriteFileText(root + "h", "x");
    SetFileAttributesA((root + "h").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    SetFileAttributesA((root + "a").c_str(), FILE_ATTRIBUTE_HIDDEN);

    ApagarPasta(root);
    EXPECT_FALSE(Exists(root));
    EXPECT_THAT(Listing(folder.Path()), IsEmpty());
}

TEST(TesteDoApagarPasta, PathWithoutTrailingSeparatorToo) {
    TTempFolder folder;
    MakeFolder(folder.Path() + "x");
    WriteFileText(folder.Path() + "x\\f", "x");
    ApagarPasta(folder.Path() + "x");
    EXPECT_FALSE(Exists(folder.Path() + "x"));
}

TEST(TesteDoApagarPasta, UndeletableFileStaysWithItsFoldersSilently) {
    TTempFolder folder;
    const std::string root = folder.Path() + "x\\";
    MakeFolder(root);
    MakeFolder(root + "sub");
    WriteFileText(root + "sub\\locked", "x");
    WriteFileText(root + "free", "x");
    ASSERT_TRUE(SetFileAttributesA((root + "sub\\locked").c_str(), FILE_ATTRIBUTE_READONLY));

    std::vector<std::string> notas;
    ApagarPasta(root, Anotando(notas));
    EXPECT_THAT(Listing(root), ElementsAre("sub"));
    EXPECT_THAT(Listing(root + "sub\\"), ElementsAre("locked"));
    // The folder's own entries are told, the subfolder with what it holds
    // one of them, whether they went or stayed.
    EXPECT_THAT(notas, ElementsAre("listada 2", "tratada", "tratada"));
}

// Nothing to clear: nothing beside it is touched, nothing is reported, and
// the folder is not made either.
TEST(TesteDoApagarPasta, MissingFolderChangesAndReportsNothing) {
    TTempFolder folder;
    WriteFileText(folder.Path() + "beside", "x");
    std::vector<std::string> notas;
    ApagarPasta(folder.Path() + "missing\\", Anotando(notas));
    EXPECT_THAT(notas, IsEmpty());
    EXPECT_THAT(Listing(folder.Path()), ElementsAre("beside"));
}

// A folder prepared on the host side (MESAVIA_LINK_DIR): victim\ holds a link
// to the folder target\ (which holds precious.txt), a plain file and a
// subfolder. Clearing victim\ empties the subfolder but never enters target\.
TEST(TesteDoApagarPasta, NeverFollowsALinkToAFolder) {
    const std::optional<std::string> base = EnvironmentFolder("MESAVIA_LINK_DIR");
    if (!base) {
        GTEST_SKIP() << "MESAVIA_LINK_DIR is not set";
    }
    const std::string victim = *base + "victim\\";
    const std::string precious = *base + "target\\precious.txt";
    ASSERT_EQ(ReadFileText(precious), "precious\n");
    ASSERT_EQ(GetFileAttributesA((victim + "link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT,
              static_cast<DWORD>(FILE_ATTRIBUTE_REPARSE_POINT));
    ASSERT_TRUE(Exists(victim + "sub\\inner.txt"));

    ApagarPasta(victim);
    EXPECT_EQ(ReadFileText(precious), "precious\n");
    EXPECT_THAT(Listing(*base + "target\\"), ElementsAre("precious.txt"));
    EXPECT_FALSE(Exists(victim + "plain.txt"));
    EXPECT_FALSE(Exists(victim + "sub"));
}

} // namespace
