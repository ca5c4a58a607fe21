#include "vcl/core/WholeFile.h"

#include "tests/support/Raises.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WholeFiles.h"
#include "vcl/core/ScopedHandles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

namespace {

using namespace testing_files;

void WriteText(const std::string& fileName, const std::string& text) {
    vcl::TFileStream stream(fileName, vcl::TFileMode::fmCreate);
    stream.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
}

std::string ReadText(const std::string& fileName) {
    const std::vector<std::uint8_t> bytes = ReadFileBytes(fileName);
    return std::string(bytes.begin(), bytes.end());
}

void WriteWhole(const std::string& fileName, const std::string& text) {
    vcl::WriteWholeFile(fileName, [&](vcl::TStream& stream) {
        stream.WriteBuffer(text.data(), static_cast<std::int32_t>(text.size()));
    });
}

// What a file holds, read while another handle may still hold it.
std::string ReadShared(const std::string& fileName) {
    const vcl::TScopedKernelHandle file(CreateFileA(
        fileName.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return "<cannot open>";
    char buffer[256];
    DWORD got = 0;
    ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr);
    return std::string(buffer, got);
}

// The entry of the folder that is a temporary file or folder ("~..."); empty
// when there is none.
std::string TemporaryEntry(const std::string& folder) {
    for (const std::string& entry : Listing(folder)) {
        if (entry.starts_with("~"))
            return entry;
    }
    return {};
}

// The bytes stand under a temporary name beside the file, one that is no
// image's and no other run's, until they are complete; only then do they
// replace the file. What the folder holds is read once the writer has put
// every byte, before the writer returns and the file is moved.
TEST(WholeFile, TakesTheNameOnlyWhenComplete) {
    const TTempFolder folder;
    const std::string name = folder.File("image.bmp");
    WriteText(name, "old image");
    std::vector<std::string> atTheMove;
    std::string temporaryBytes;
    std::string underTheName;
    vcl::WriteWholeFile(name, [&](vcl::TStream& stream) {
        stream.WriteBuffer("new image", 9);
        atTheMove = Listing(folder.Path());
        temporaryBytes = ReadShared(folder.File(TemporaryEntry(folder.Path())));
        underTheName = ReadText(name);
    });
    const std::string ownRun = "~image.bmp." + std::to_string(GetCurrentProcessId()) + "-";
    ASSERT_EQ(atTheMove.size(), 2u);
    EXPECT_EQ(atTheMove[0], "image.bmp");
    EXPECT_TRUE(atTheMove[1].starts_with(ownRun) && atTheMove[1].ends_with(".tmp")) << atTheMove[1];
    EXPECT_EQ(temporaryBytes, "new image");
    EXPECT_EQ(underTheName, "old image");
    EXPECT_EQ(ReadText(name), "new image");
    EXPECT_EQ(Listing(folder.Path()), std::vector<std::string>{"image.bmp"});
}

// Each file of a run gets a temporary name of its own: a temporary file left
// by an earlier write (a stopped run) is neither reused nor removed.
TEST(WholeFile, TemporaryNamesAreNeverReused) {
    const TTempFolder folder;
    std::vector<std::string> temporaries;
    for (int i = 0; i < 3; ++i)
        vcl::WriteWholeFile(folder.File("image.bmp"), [&](vcl::TStream& stream) {
            stream.WriteBuffer("image", 5);
            temporaries.push_back(TemporaryEntry(folder.Path()));
        });
    ASSERT_EQ(temporaries.size(), 3u);
    EXPECT_FALSE(temporaries[0].empty());
    EXPECT_NE(temporaries[0], temporaries[1]);
    EXPECT_NE(temporaries[1], temporaries[2]);
}

// Two programs writing the same names in one folder at once (two batches,
// both answering No) both finish, and every file is one of theirs, whole.
// The second writer is this test program again, started with this test; both
// write once it runs.
TEST(WholeFile, TwoWritersIntoOneFolderBothFinish) {
    constexpr int kFiles = 400;
    const std::string text(4000, 'x');
    const auto writeAll = [&](const std::string& folder) {
        for (int i = 0; i < kFiles; ++i)
            WriteWhole(folder + "image" + std::to_string(i % 3) + ".bmp", text);
    };
    char inherited[MAX_PATH] = {};
    if (GetEnvironmentVariableA("MESAVIA_SECOND_WRITER_DIR", inherited, sizeof inherited) > 0) {
        char eventName[64] = {};
        GetEnvironmentVariableA("MESAVIA_SECOND_WRITER_EVENT", eventName, sizeof eventName);
        const vcl::TScopedKernelHandle running(OpenEventA(EVENT_MODIFY_STATE, FALSE, eventName));
        SetEvent(running.Get());
        writeAll(inherited);
        return;
    }
    const TTempFolder folder;
    const std::string eventName = "mesavia-second-writer-" + std::to_string(GetCurrentProcessId());
    vcl::TScopedKernelHandle running(CreateEventA(nullptr, TRUE, FALSE, eventName.c_str()));
    SetEnvironmentVariableA("MESAVIA_SECOND_WRITER_DIR", folder.Path().c_str());
    SetEnvironmentVariableA("MESAVIA_SECOND_WRITER_EVENT", eventName.c_str());
    char program[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, program, sizeof program);
    std::string commandLine = std::string("\"") + program +
                              "\" --gtest_filter=WholeFile.TwoWritersIntoOneFolderBothFinish";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION second{};
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0,
                                        nullptr, nullptr, &startup, &second);
    SetEnvironmentVariableA("MESAVIA_SECOND_WRITER_DIR", nullptr);
    SetEnvironmentVariableA("MESAVIA_SECOND_WRITER_EVENT", nullptr);
    ASSERT_TRUE(started);
    const vcl::TScopedKernelHandle secondProcess(second.hProcess), secondThread(second.hThread);
    EXPECT_EQ(WaitForSingleObject(running.Get(), 60000), WAIT_OBJECT_0);
    running.Reset();
    EXPECT_NO_THROW(writeAll(folder.Path()));
    WaitForSingleObject(secondProcess.Get(), INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(secondProcess.Get(), &exitCode);
    EXPECT_EQ(exitCode, 0u) << "the second writer failed";
    EXPECT_EQ(Listing(folder.Path()),
              (std::vector<std::string>{"image0.bmp", "image1.bmp", "image2.bmp"}));
    for (const std::string& name : Listing(folder.Path()))
        EXPECT_EQ(ReadText(folder.File(name)), text) << name;
}

// What stands under the file's name before the save.
enum class TUnderTheName {
    Nothing,
    OldFile,         // a file of that name with other bytes
    OldFileHeldOpen, // ... that another program holds open without sharing
    OldFileReadOnly, // ... that the operator made read-only
    Folder,          // a folder of that name
};

struct TWholeFileFailureCase {
    const char* name;
    const char* fileName; // inside the test's folder
    TUnderTheName under;
    std::int64_t room;   // the bytes the disk takes before it is full; -1: no limit
    bool writerFails;    // the writer raises before it writes
    const char* message; // null: "Cannot create file" with `error`
    DWORD error;
};

// The stream of a disk that takes `room` more bytes (-1: no limit), then
// no more: a write falls short, as on a full disk.
class TFillingDisk : public vcl::TStream {
public:
    TFillingDisk(vcl::TStream& file, std::int64_t room) : file_(file), room_(room) {}

    std::int32_t Read(void* buffer, std::int32_t count) override {
        return file_.Read(buffer, count);
    }
    std::int32_t Write(const void* buffer, std::int32_t count) override {
        const std::int32_t taken =
            room_ < 0 ? count : static_cast<std::int32_t>(std::min<std::int64_t>(room_, count));
        const std::int32_t done = file_.Write(buffer, taken);
        if (room_ >= 0)
            room_ -= done;
        return done;
    }
    std::int64_t Size() const override { return file_.Size(); }

private:
    vcl::TStream& file_;
    std::int64_t room_;
};

// Each case is written alone (WriteWholeFile) and in a run of files into
// the folder (TWholeFileFolder, made once the folder is prepared).
class WholeFileFailure : public ::testing::TestWithParam<std::tuple<TWholeFileFailureCase, bool>> {
};

// Whatever fails, the file keeps what it held before (or stays absent), no
// temporary file or folder stays behind, and the failure names the file
// itself.
TEST_P(WholeFileFailure, LeavesTheFileAsItWasAndNoTemporary) {
    const auto& [c, inARun] = GetParam();
    const TTempFolder folder;
    const std::string name = folder.File(c.fileName);
    const bool existed = c.under != TUnderTheName::Nothing && c.under != TUnderTheName::Folder;
    if (existed)
        WriteText(name, "old image");
    if (c.under == TUnderTheName::Folder) {
        ASSERT_TRUE(CreateDirectoryA(name.c_str(), nullptr));
    }
    if (c.under == TUnderTheName::OldFileReadOnly) {
        ASSERT_TRUE(SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_READONLY));
    }
    vcl::TScopedKernelHandle held(c.under == TUnderTheName::OldFileHeldOpen
                                      ? CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                                      : nullptr);
    const std::vector<std::string> before = Listing(folder.Path());

    const std::string message =
        c.message != nullptr ? std::string(c.message) : vcl::CannotCreateFileMessage(name, c.error);
    EXPECT_TRUE(RaisesWithMessage<vcl::Exception>(
        [&] {
            const auto write = [&](vcl::TStream& stream) {
                if (c.writerFails)
                    vcl::RaiseOutOfResources();
                TFillingDisk disk(stream, c.room);
                disk.WriteBuffer("new image", 9);
            };
            if (inARun)
                vcl::TWholeFileFolder(folder.Path()).WriteWholeFile(name, write);
            else
                vcl::WriteWholeFile(name, write);
        },
        message));
    held.Reset();
    EXPECT_EQ(Listing(folder.Path()), before);
    if (existed) {
        EXPECT_EQ(ReadText(name), "old image");
    }
    if (c.under == TUnderTheName::Folder)
        RemoveDirectoryA(name.c_str());
    if (c.under == TUnderTheName::OldFileReadOnly)
        SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
}

using enum TUnderTheName;

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeFileFailure,
    ::testing::Combine(
        ::testing::Values(TWholeFileFailureCase{"DiskFullReplacing", "image.bmp", OldFile, 4, false,
                                                "Stream write error", 0},
                          TWholeFileFailureCase{"DiskFullFromTheStart", "image.bmp", Nothing, 0,
                                                false, "Stream write error", 0},
                          TWholeFileFailureCase{"WriterFails", "image.bmp", Nothing, -1, true,
                                                "Out of system resources", 0},
                          TWholeFileFailureCase{"HeldOpenWithoutSharing", "image.bmp",
                                                OldFileHeldOpen, -1, false, nullptr,
                                                ERROR_SHARING_VIOLATION},
                          TWholeFileFailureCase{"ReadOnly", "image.bmp", OldFileReadOnly, -1, false,
                                                nullptr, ERROR_ACCESS_DENIED},
                          TWholeFileFailureCase{"FolderInTheWay", "image.bmp", Folder, -1, false,
                                                nullptr, ERROR_ACCESS_DENIED},
                          TWholeFileFailureCase{"MissingFolder", "missing\\image.bmp", Nothing, -1,
                                                false, nullptr, ERROR_PATH_NOT_FOUND},
                          TWholeFileFailureCase{"DeviceName", "aux.net_U0000001A0000001.bmp",
                                                Nothing, -1, false, nullptr, ERROR_INVALID_NAME},
                          TWholeFileFailureCase{"DeviceNameWithBlanks", "Nul .x.bmp", Nothing, -1,
                                                false, nullptr, ERROR_INVALID_NAME}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) ? "InARun" : "");
    });

// A run's temporary files lie in a folder of its own inside the folder,
// named for this process, which is gone once the run ends; the files are
// the bytes written.
TEST(WholeFileFolder, TemporaryFilesLieInTheRunsOwnFolderRemovedAtTheEnd) {
    const TTempFolder folder;
    WriteText(folder.File("image1.bmp"), "old image");
    // The run's folder is held without sharing its deletion, so it cannot be
    // listed while the run goes on: the names are the ones the run was given.
    std::string lastName;
    const auto names = [&](const std::wstring& where, const std::wstring& stem) {
        const std::wstring name = vcl::RunTemporaryName(where, stem);
        lastName = vcl::WideToAnsi(name);
        return name;
    };
    std::vector<std::string> temporaries;
    std::vector<std::string> atTheMoves;
    std::string own;
    {
        vcl::TWholeFileFolder run(folder.Path(), names);
        own = run.TemporaryFolder();
        for (const char* name : {"image1.bmp", "image2.bmp"})
            run.WriteWholeFile(folder.File(name), [&](vcl::TStream& stream) {
                stream.WriteBuffer(name, static_cast<std::int32_t>(std::strlen(name)));
                temporaries.push_back(lastName);
                EXPECT_EQ(ReadShared(lastName), name);
                for (const std::string& entry : Listing(folder.Path()))
                    atTheMoves.push_back(entry);
            });
    }
    const std::string ownName = "~" + std::to_string(GetCurrentProcessId()) + "-";
    ASSERT_TRUE(own.starts_with(folder.File(ownName)) && own.ends_with(".tmp\\")) << own;
    ASSERT_EQ(temporaries.size(), 2u);
    for (const std::string& temporary : temporaries) {
        EXPECT_EQ(vcl::ExtractFilePath(temporary), own);
        EXPECT_TRUE(vcl::ExtractFileName(temporary).starts_with("~image")) << temporary;
    }
    // At each move the folder holds the images made so far and the run's folder.
    const std::string ownEntry = vcl::ExtractFileName(own.substr(0, own.size() - 1));
    EXPECT_EQ(atTheMoves,
              (std::vector<std::string>{"image1.bmp", ownEntry, "image1.bmp", ownEntry}));
    EXPECT_EQ(Listing(folder.Path()), (std::vector<std::string>{"image1.bmp", "image2.bmp"}));
    EXPECT_EQ(ReadText(folder.File("image1.bmp")), "image1.bmp");
    EXPECT_EQ(ReadText(folder.File("image2.bmp")), "image2.bmp");
}

// Names already taken where the run's folder would go (a folder with a file
// in it, a file) are never used, entered or removed.
TEST(WholeFileFolder, NamesTakenAtTheRunsFolderAreLeftAlone) {
    const TTempFolder folder;
    ASSERT_TRUE(CreateDirectoryA(folder.File("taken-folder").c_str(), nullptr));
    WriteText(folder.File("taken-folder\\inside.txt"), "precious");
    WriteText(folder.File("taken-file"), "precious");
    std::string own;
    {
        vcl::TWholeFileFolder run(
            folder.Path(), PlantedFirst({folder.File("taken-folder"), folder.File("taken-file")}));
        own = run.TemporaryFolder();
        run.WriteWholeFile(folder.File("image.bmp"),
                           [](vcl::TStream& stream) { stream.WriteBuffer("image", 5); });
    }
    EXPECT_TRUE(own.starts_with(folder.File("~"))) << own;
    EXPECT_EQ(Listing(folder.Path()),
              (std::vector<std::string>{"image.bmp", "taken-file", "taken-folder"}));
    EXPECT_EQ(Listing(folder.File("taken-folder\\")), std::vector<std::string>{"inside.txt"});
    EXPECT_EQ(ReadText(folder.File("taken-folder\\inside.txt")), "precious");
    EXPECT_EQ(ReadText(folder.File("taken-file")), "precious");
    EXPECT_EQ(ReadText(folder.File("image.bmp")), "image");
}

// Whatever stands at a temporary name beside a file named in UTF-16 before
// it is written (a link to a file outside, to a read-only one, a dangling
// link, a folder, and a link at the name such a temporary file once had) is
// never opened, written, followed or deleted: the file is written whole
// beside it. The links are the host's (MESAVIA_LINK_DIR).
TEST(WholeFile, EntriesPlantedAtTemporaryNamesAreLeftAlone) {
    const std::optional<std::string> base = EnvironmentFolder("MESAVIA_LINK_DIR");
    if (!base) {
        GTEST_SKIP() << "MESAVIA_LINK_DIR is not set";
    }
    const std::string folder = *base + "sheet\\";
    std::vector<std::string> planted;
    for (const char* name :
         {"guess-read-only", "guess-dangling", "guess-folder", "~QRCodes.pdf.tmp"})
        planted.push_back(folder + name);
    vcl::WriteWholeFile(
        vcl::AnsiToWide(folder + "QRCodes.pdf"),
        [](vcl::TStream& stream) { stream.WriteBuffer("%PDF-", 5); }, PlantedFirst(planted));

    EXPECT_EQ(ReadFileText(*base + "outside\\sheet.txt"), "precious\n");
    EXPECT_EQ(ReadFileText(*base + "outside\\sheet-read-only.txt"), "precious\n");
    // Written through, the dangling link would have made its target.
    EXPECT_FALSE(Exists(*base + "outside\\sheet-missing.txt"));
    EXPECT_TRUE(IsFolder(folder + "guess-folder"));
    // Wine lists no dangling link: the other three stand, and nothing else.
    EXPECT_EQ(Listing(folder), (std::vector<std::string>{"QRCodes", "QRCodes.pdf", "guess-folder",
                                                         "guess-read-only", "~QRCodes.pdf.tmp"}));
    EXPECT_EQ(ReadText(folder + "QRCodes.pdf"), "%PDF-");
}

// A device name is refused before anything is opened: the writer never runs.
TEST(WholeFile, DeviceNameOpensNothing) {
    const TTempFolder folder;
    bool wrote = false;
    EXPECT_THROW(vcl::WriteWholeFile(folder.File("con.com.br_U0000001A0000001.bmp"),
                                     [&](vcl::TStream&) { wrote = true; }),
                 vcl::EFCreateError);
    EXPECT_FALSE(wrote);
}

} // namespace
