/*
 * Runs the start and stop steps against a temporary folder that a hook reports as the system
 * folder. The resource is still the real one, opened through a counting hook, and the file written
 * from it is compared with the library beside the test program. The path under test is shared by
 * the whole program, so the fixture runs the stop step after each of its tests. The tests of the
 * folder query alone need no files and use no fixture.
 */
#include "zint/uZintInterface.h"

#include "tests/support/Files.h"
#include "tests/support/Raises.h"
#include "vcl/core/SysUtils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <windows.h>

namespace {

using namespace testing_files;

// The library this build made, beside the test program.
std::string BuiltLibrary() {
    return vcl::ExtractFilePath(vcl::ProgramFileName()) + "zint.dll";
}

// A system directory query that reports a fixed text.
std::function<UINT(LPSTR, UINT)> Reporting(std::string folder) {
    return [folder](LPSTR buffer, UINT size) -> UINT {
        // Follows GetSystemDirectoryA: a text that does not fit together with its terminator is
        // not written, and the size needed is returned, terminator included. With a size of 260,
        // 259 characters fit and 260 characters return 261.
        if (folder.size() >= size)
            return static_cast<UINT>(folder.size() + 1);
        // This copy adds no terminator, so the caller's buffer has to be zeroed beforehand, as the
        // block in SystemFolderPath is.
        folder.copy(buffer, folder.size());
        return static_cast<UINT>(folder.size());
    };
}

struct TFolderCase {
    // Becomes the last part of the test's name, so it must be made of letters, digits or
    // underscores.
    const char* name;
    const char* reported;
    const char* expected;
};

class SystemFolderPathTest : public ::testing::TestWithParam<TFolderCase> {};

TEST_P(SystemFolderPathTest, DropsOneTrailingSeparator) {
    TScopedZintProvisioningHooks hooks({Reporting(GetParam().reported), {}, {}});
    EXPECT_EQ(SystemFolderPath(), GetParam().expected);
}

// A root loses its separator like any other folder, and of two trailing separators one stays. The
// empty text makes the query return 0 and write nothing, as a failed call does.
INSTANTIATE_TEST_SUITE_P(
    Reported, SystemFolderPathTest,
    ::testing::Values(TFolderCase{"Plain", "C:\\windows\\system32", "C:\\windows\\system32"},
                      TFolderCase{"Root", "C:\\", "C:"},
                      TFolderCase{"TrailingSeparator", "D:\\sys\\", "D:\\sys"},
                      TFolderCase{"OnlyOneSeparatorRemoved", "D:\\sys\\\\", "D:\\sys\\"},
                      TFolderCase{"CallFailed", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SystemFolderPath, LongestAnswerFitsTheBlock) {
    // MAX_PATH is 260, so these 259 characters and their terminator fill exactly the size that
    // SystemFolderPath passes.
    const std::string longest(MAX_PATH - 1, 'a');
    TScopedZintProvisioningHooks hooks({Reporting(longest), {}, {}});
    EXPECT_EQ(SystemFolderPath(), longest);
}

TEST(SystemFolderPath, IsTheSystemsFolderByDefault) {
    char folder[MAX_PATH + 1] = {};
    GetSystemDirectoryA(folder, MAX_PATH);
    EXPECT_EQ(SystemFolderPath(), folder);
    EXPECT_FALSE(vcl::EndsWithPathDelimiter(SystemFolderPath()));
}

// A short-writing file: the bytes that did go to disk stay there.
class TShortWriteFile final : public vcl::TFileStream {
public:
    using TFileStream::TFileStream;
    std::int32_t Write(const void* buffer, std::int32_t count) override {
        // The halved count goes back to the caller, and this is what makes WriteBuffer raise after
        // part of the data is on disk.
        return TFileStream::Write(buffer, count / 2);
    }
};

// A temporary folder stands in for the system folder; opening the stored
// library is counted.
class ProvisioningTest : public ::testing::Test {
protected:
    // Runs after the test body, when the hooks declared there are already gone, and empties the
    // path for the next test.
    void TearDown() override { uZintInterfaceFinalization(); }

    TZintProvisioningHooks Hooks(std::string reportedFolder) {
        TZintProvisioningHooks hooks;
        hooks.getSystemDirectory = Reporting(std::move(reportedFolder));
        // The lambda keeps a pointer to the fixture, so the hooks must not outlive it; the tests
        // hold them in local objects.
        hooks.openLibraryResource = [this] {
            ++resourceOpenings_;
            return std::make_unique<vcl::TResourceStream>(GetModuleHandleA(nullptr), "ZINT_DLL",
                                                          RT_RCDATA);
        };
        return hooks;
    }
    TZintProvisioningHooks Hooks() { return Hooks(folder_); }

    // Has to stay ahead of the two paths below, which are initialised from it in order of
    // declaration.
    const TTempFolder temp_{"provisioning"};
    // Without its trailing separator, as the system reports its folder.
    const std::string folder_ = temp_.Path().substr(0, temp_.Path().size() - 1);
    const std::string library_ = temp_.File("zint.dll");
    int resourceOpenings_ = 0;
};

TEST_F(ProvisioningTest, PresentFileIsLeftAloneWhateverItHolds) {
    // The counter is not reset between the two passes, so zero after the second covers both.
    for (const std::string& content : {std::string(), std::string("not a library")}) {
        WriteFileText(library_, content);
        TScopedZintProvisioningHooks hooks(Hooks());

        uZintInterfaceInitialization();

        EXPECT_EQ(ReadFileText(library_), content);
        EXPECT_EQ(resourceOpenings_, 0);
    }
}

TEST_F(ProvisioningTest, AbsentFileIsWrittenFromTheResource) {
    TScopedZintProvisioningHooks hooks(Hooks());

    uZintInterfaceInitialization();

    EXPECT_EQ(ZintLibraryPath(), library_);
    EXPECT_EQ(resourceOpenings_, 1);
    const std::string written = ReadFileText(library_);
    EXPECT_GT(written.size(), 0u);
    // A plain truth test keeps a mismatch from printing the bytes of both files.
    EXPECT_TRUE(written == ReadFileText(BuiltLibrary()))
        << "zint.dll differs from " << BuiltLibrary();

    // TearDown calls this again, which is harmless: it swaps an already empty string.
    uZintInterfaceFinalization();
    EXPECT_EQ(ZintLibraryPath(), "");
}

TEST_F(ProvisioningTest, FolderReportedWithTrailingSeparatorGivesOneSeparator) {
    TScopedZintProvisioningHooks hooks(Hooks(folder_ + "\\"));

    uZintInterfaceInitialization();

    // SystemFolderPath drops the reported separator and the start step adds its own, so the path
    // matches the one built from the plain folder.
    EXPECT_EQ(ZintLibraryPath(), library_);
    EXPECT_TRUE(Exists(library_));
}

TEST_F(ProvisioningTest, FolderInTheWayRaisesCreateError) {
    // A folder of that name does not count as a present file, so the start step goes on to create
    // the file and fails there.
    ASSERT_TRUE(CreateDirectoryA(library_.c_str(), nullptr));
    TScopedZintProvisioningHooks hooks(Hooks());

    const auto error = Raised<vcl::EFCreateError>([] { uZintInterfaceInitialization(); });
    ASSERT_TRUE(error) << "no error";
    EXPECT_STREQ(error->ClassName(), "EFCreateError");
    EXPECT_EQ(error->Message(),
              "Cannot create file \"" + vcl::ExpandFileName(library_) + "\". Access denied");
    // Creation fails before WriteLibraryFile enters its try block, so its delete is not reached.
    EXPECT_TRUE(IsFolder(library_));
}

TEST_F(ProvisioningTest, FailedWriteRemovesTheIncompleteFileSoTheNextStartWritesIt) {
    {
        TZintProvisioningHooks failing = Hooks();
        failing.createLibraryFile = [](const std::string& fileName) {
            return std::make_unique<TShortWriteFile>(fileName, vcl::TFileMode::fmCreate);
        };
        TScopedZintProvisioningHooks hooks(std::move(failing));

        EXPECT_TRUE(RaisesWithMessage<vcl::EWriteError>([&] { uZintInterfaceInitialization(); },
                                                        "Stream write error"));
        // Had the half-written file stayed, the second start below would have found it present and
        // left it as it was.
        EXPECT_FALSE(Exists(library_));
        uZintInterfaceFinalization();
    }

    TScopedZintProvisioningHooks hooks(Hooks());
    uZintInterfaceInitialization();
    EXPECT_TRUE(ReadFileText(library_) == ReadFileText(BuiltLibrary()));
}

TEST(StoredLibrary, IsRawDataInUsEnglish) {
    HRSRC resource = FindResourceExA(GetModuleHandleA(nullptr), RT_RCDATA, "ZINT_DLL",
                                     MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    ASSERT_NE(resource, nullptr);
    // Only the sizes are compared here; the bytes are compared where the absent file is written.
    EXPECT_EQ(SizeofResource(GetModuleHandleA(nullptr), resource),
              ReadFileText(BuiltLibrary()).size());
}

} // namespace
