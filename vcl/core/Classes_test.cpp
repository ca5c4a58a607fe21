/*
 * Checks the stream helpers against a size-limited stream in memory, file streams against real
 * files in a temporary folder, and the errors of the persistent base and of typed property reads.
 * Most failure tests compare the whole message, since users see that text. File tests depend on
 * when a stream is closed: a created file is locked until its stream goes out of scope, so inner
 * blocks end the writing before the file is opened again.
 */
#include "vcl/core/Classes.h"

#include "tests/support/Raises.h"
#include "tests/support/TestSupport.h"
#include "vcl/core/ScopedHandles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace testing_files;

TEST(StreamBuffers, ShortWriteRaisesTheWriteError) {
    // Room for 4 bytes in total: the first 3 fit, the next 3 would make 6.
    TLimitedStream stream(4);
    const char data[] = "0123456789";
    stream.WriteBuffer(data, 3);
    EXPECT_TRUE(RaisesWithMessage<vcl::EWriteError>([&] { stream.WriteBuffer(data, 3); },
                                                    "Stream write error"));
    // Writing nothing succeeds even on a stream that has just refused data, because WriteBuffer
    // returns before it calls Write.
    EXPECT_NO_THROW(stream.WriteBuffer(data, 0));
}

// One byte more is asked for than the stream holds. The buffer has room for all 4, so only the
// short count can fail.
TEST(StreamBuffers, ShortReadRaisesTheReadError) {
    TLimitedStream stream;
    stream.WriteBuffer("abc", 3);
    char buffer[4] = {};
    EXPECT_TRUE(RaisesWithMessage<vcl::EReadError>([&] { stream.ReadBuffer(buffer, 4); },
                                                   "Stream read error"));
}

TEST(StreamBuffers, CopyFromTakesEverything) {
    TLimitedStream source;
    // More than three chunks of 65536, with a partial one at the end. The pattern repeats every
    // 251 bytes, which does not divide the chunk size (65536 leaves 25), so a lost, repeated or
    // swapped chunk would shift the values and be noticed.
    std::vector<std::uint8_t> data(200000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i % 251);
    source.WriteBuffer(data.data(), static_cast<std::int32_t>(data.size()));
    TLimitedStream target;
    target.CopyFrom(source);
    EXPECT_EQ(target.Bytes(), data);
}

TEST(FileStream, CreatesReplacesAndReadsBack) {
    const TTempFolder folder;
    const std::string name = folder.File("data.bin");
    {
        vcl::TFileStream stream(name, vcl::TFileMode::fmCreate);
        stream.WriteBuffer("0123456789", 10);
    }
    {
        // Opens the same name again while it holds 10 bytes. A size of 3 after the write shows
        // that the old content was dropped and not just overwritten at the front.
        vcl::TFileStream stream(name, vcl::TFileMode::fmCreate);
        stream.WriteBuffer("abc", 3);
        EXPECT_EQ(stream.Size(), 3);
    }
    vcl::TFileStream stream(name, vcl::TFileMode::fmOpenRead);
    char buffer[3] = {};
    stream.ReadBuffer(buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // At the end of the file a plain Read returns 0, where ReadBuffer would raise.
    EXPECT_EQ(stream.Read(buffer, 3), 0);
}

TEST(FileStream, CreationInAMissingFolderNamesTheAbsoluteFileAndTheSystemText) {
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    std::string absolute = current;
    // The current directory ends in a backslash only when it is the root of a drive, such as C:\,
    // so the separator is added for the others.
    if (absolute.back() != '\\')
        absolute += '\\';
    const std::string relative = "no-such-folder-4711\\image.bmp";
    absolute += relative;
    const auto failure = Raised<vcl::EFCreateError>(
        [&] { vcl::TFileStream stream(relative, vcl::TFileMode::fmCreate); });
    ASSERT_TRUE(failure) << "created a file in a missing folder";
    // A missing folder gives ERROR_PATH_NOT_FOUND; ERROR_FILE_NOT_FOUND would mean that the folder
    // exists and the file does not.
    const std::string systemText = vcl::SysErrorMessageTrimmed(ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(failure->Message(), "Cannot create file \"" + absolute + "\". " + systemText);
    EXPECT_NE(failure->Message().back(), '.');
}

TEST(FileStream, CreatedFileIsNotShared) {
    const TTempFolder folder;
    const std::string name = folder.File("locked.bin");
    // Must stay open through both attempts: its share mode of 0 is what makes them fail, for
    // reading as well as for creating.
    vcl::TFileStream first(name, vcl::TFileMode::fmCreate);
    EXPECT_THROW(vcl::TFileStream(name, vcl::TFileMode::fmCreate), vcl::EFCreateError);
    EXPECT_THROW(vcl::TFileStream(name, vcl::TFileMode::fmOpenRead), vcl::EFOpenError);
}

TEST(FileStream, OpeningAMissingFileRaisesTheOpenError) {
    const TTempFolder folder;
    const std::string name = folder.File("absent.bin");
    // The folder's name is already absolute, so expanding it for the message leaves it as it is
    // and it can be compared directly.
    EXPECT_TRUE(RaisesWithMessage<vcl::EFOpenError>(
        [&] { vcl::TFileStream stream(name, vcl::TFileMode::fmOpenRead); },
        "Cannot open file \"" + name + "\". " + vcl::SysErrorMessageTrimmed(ERROR_FILE_NOT_FOUND)));
}

// A write the file refuses keeps the user's text and carries the system's
// reason; a short write of a stream in memory has none.
TEST(FileStream, RefusedWriteCarriesTheSystemsReason) {
    const TTempFolder folder;
    const std::string name = folder.File("read-only-handle.bin");
    { vcl::TFileStream created(name, vcl::TFileMode::fmCreate); }
    // The file exists and can be opened, but this handle has read access only, so the system
    // refuses the write with ERROR_ACCESS_DENIED.
    vcl::TFileStream reading(name, vcl::TFileMode::fmOpenRead);
    const auto refused = Raised<vcl::EWriteError>([&] { reading.WriteBuffer("x", 1); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->Message(), "Stream write error");
    EXPECT_EQ(refused->SystemError(), static_cast<unsigned long>(ERROR_ACCESS_DENIED));

    // Plants a stale error on purpose. The stream in memory makes no system call, so without the
    // reset in WriteBuffer its failure would report this code; 0 shows that the reset took place.
    SetLastError(ERROR_ACCESS_DENIED);
    TLimitedStream full(0);
    const auto inMemory = Raised<vcl::EWriteError>([&] { full.WriteBuffer("x", 1); });
    ASSERT_TRUE(inMemory);
    EXPECT_EQ(inMemory->SystemError(), 0u);
}

// The second line behind every name check: a name that reaches a device opens
// a handle that is not a disk file, which is closed and refused. The failure
// names the file as it was given, not the device it reached.
TEST(FileStream, CreationThatReachesADeviceIsRefused) {
    const TTempFolder folder;
    const std::string name = folder.File("nul.txt");
    // ERROR_INVALID_NAME is the code that CreateDiskFile chooses after a successful open, so this
    // message shows that the refusal came from the check of the handle's type.
    EXPECT_TRUE(RaisesWithMessage<vcl::EFCreateError>(
        [&] { vcl::TFileStream stream(name, vcl::TFileMode::fmCreate); },
        vcl::CannotCreateFileMessage(name, ERROR_INVALID_NAME)));
}

TEST(Persistent, BaseAssignRaisesTheConversionError) {
    vcl::TPersistent target;
    vcl::TPersistent source;
    // Covers both ways into the error: a null source, caught in Assign and named "nil", and a
    // source whose class has no AssignTo of its own.
    const struct {
        const vcl::TPersistent* source;
        const char* message;
    } cases[] = {{nullptr, "Cannot assign a nil to a TPersistent"},
                 {&source, "Cannot assign a TPersistent to a TPersistent"}};
    for (const auto& c : cases) {
        EXPECT_TRUE(
            RaisesWithMessage<vcl::EConvertError>([&] { target.Assign(c.source); }, c.message));
    }
    // An empty value is enough, because the base refuses the name without looking at the value.
    EXPECT_TRUE(RaisesWithMessage<vcl::EConvertError>(
        [&] { target.SetPublishedProperty("Width", vcl::TFormValue{}); },
        "Property Width does not exist"));
}

TEST(FormValue, TypedReadsTakeTheirKindOnly) {
    // A new value is of kind Integer by default, so only the number is set here; the later cases
    // have to set their kind.
    vcl::TFormValue integer;
    integer.integer = 3;
    EXPECT_EQ(integer.AsInteger("P"), 3);
    EXPECT_EQ(integer.AsFloat("P"), 3.0);
    vcl::TFormValue truth;
    truth.kind = vcl::TFormValue::Kind::Identifier;
    truth.identifier = "True";
    EXPECT_TRUE(truth.AsBoolean("P"));
    // Still an identifier, but neither True nor False: the right kind alone does not make a
    // boolean.
    truth.identifier = "clBlack";
    EXPECT_THROW(truth.AsBoolean("P"), vcl::EConvertError);
    vcl::TFormValue text;
    text.kind = vcl::TFormValue::Kind::String;
    text.text = L"Caf\u00e9";
    EXPECT_EQ(text.AsText("P"), L"Caf\u00e9");
    EXPECT_TRUE(RaisesWithMessage<vcl::EConvertError>([&] { text.AsInteger("Scale"); },
                                                      "Invalid property value for Scale"));
}

} // namespace
