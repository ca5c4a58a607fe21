/*
 * Exercises the streams, the assignment errors and the typed form values, comparing error messages
 * word for word. In-memory streams provoke short transfers, and the file tests work mostly in
 * temporary folders. Where a message matters, the call sits in a try block followed by a failure,
 * so that a call which raises nothing cannot pass unnoticed.
 */
#include "vcl/Classes.h"

#include "vcl/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

using namespace testing_files;

// With a capacity of 4 the first three bytes fit and the next three do not, so Write returns less
// than 3. The closing write of 0 bytes must still pass, because WriteBuffer skips the stream for
// it.
TEST(StreamBuffers, ShortWriteRaisesTheWriteError) {
    TLimitedStream stream(4);
    const char data[] = "0123456789";
    stream.WriteBuffer(data, 3);
    try {
        stream.WriteBuffer(data, 3);
        FAIL() << "a short write passed";
    } catch (const vcl::EWriteError& failure) {
        EXPECT_EQ(failure.Message(), "Stream write error");
    }
    EXPECT_NO_THROW(stream.WriteBuffer(data, 0));
}

TEST(StreamBuffers, ShortReadRaisesTheReadError) {
    TLimitedStream stream;
    stream.WriteBuffer("abc", 3);
    char buffer[4] = {};
    try {
        // One byte more than the stream holds, so the count comes back short.
        stream.ReadBuffer(buffer, 4);
        FAIL() << "a short read passed";
    } catch (const vcl::EReadError& failure) {
        EXPECT_EQ(failure.Message(), "Stream read error");
    }
}

TEST(StreamBuffers, CopyFromTakesEverything) {
    TLimitedStream source;
    // More than three chunks of CopyFrom, so its loop must run several times. The pattern repeats
    // every 251 bytes, which does not divide 65536: the second chunk begins with 25 and the third
    // with 50, so a chunk lost or repeated would show.
    std::vector<std::uint8_t> data(200000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i % 251);
    source.WriteBuffer(data.data(), static_cast<std::int32_t>(data.size()));
    TLimitedStream target;
    target.CopyFrom(source);
    EXPECT_EQ(target.Bytes(), data);
}

// Each writer has its own scope because a created file is not shared, and the next open would fail
// while the handle lives. The size of 3 after an earlier 10 bytes shows that creating again
// empties the file.
TEST(FileStream, CreatesReplacesAndReadsBack) {
    const TTempFolder folder;
    const std::string name = folder.File("data.bin");
    {
        vcl::TFileStream stream(name, vcl::TFileMode::fmCreate);
        stream.WriteBuffer("0123456789", 10);
    }
    {
        vcl::TFileStream stream(name, vcl::TFileMode::fmCreate);
        stream.WriteBuffer("abc", 3);
        EXPECT_EQ(stream.Size(), 3);
    }
    vcl::TFileStream stream(name, vcl::TFileMode::fmOpenRead);
    char buffer[3] = {};
    stream.ReadBuffer(buffer, 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // At the end of the file a plain Read reports 0 instead of raising.
    EXPECT_EQ(stream.Read(buffer, 3), 0);
}

TEST(FileStream, CreationInAMissingFolderNamesTheAbsoluteFileAndTheSystemText) {
    char current[MAX_PATH] = {};
    GetCurrentDirectoryA(sizeof current, current);
    std::string absolute = current;
    // The current directory ends in a backslash only when it is the root of a drive, as in C:\,
    // and a second one would spoil the expected path.
    if (absolute.back() != '\\')
        absolute += '\\';
    const std::string relative = "no-such-folder-4711\\image.bmp";
    absolute += relative;
    try {
        vcl::TFileStream stream(relative, vcl::TFileMode::fmCreate);
        FAIL() << "created a file in a missing folder";
    } catch (const vcl::EFCreateError& failure) {
        const std::string systemText = vcl::SysErrorMessageTrimmed(ERROR_PATH_NOT_FOUND);
        EXPECT_EQ(failure.Message(), "Cannot create file \"" + absolute + "\". " + systemText);
        // The system's own texts usually end in a full stop and a line break; the message must
        // carry neither.
        EXPECT_NE(failure.Message().back(), '.');
    }
}

// The first stream stays open throughout, so both ways of opening meet its exclusive handle, and
// each must raise its own exception type.
TEST(FileStream, CreatedFileIsNotShared) {
    const TTempFolder folder;
    const std::string name = folder.File("locked.bin");
    vcl::TFileStream first(name, vcl::TFileMode::fmCreate);
    EXPECT_THROW(vcl::TFileStream(name, vcl::TFileMode::fmCreate), vcl::EFCreateError);
    EXPECT_THROW(vcl::TFileStream(name, vcl::TFileMode::fmOpenRead), vcl::EFOpenError);
}

TEST(FileStream, OpeningAMissingFileRaisesTheOpenError) {
    const TTempFolder folder;
    const std::string name = folder.File("absent.bin");
    try {
        vcl::TFileStream stream(name, vcl::TFileMode::fmOpenRead);
        FAIL();
    } catch (const vcl::EFOpenError& failure) {
        EXPECT_EQ(failure.Message(), "Cannot open file \"" + name + "\". " +
                                         vcl::SysErrorMessageTrimmed(ERROR_FILE_NOT_FOUND));
    }
}

// The null source is refused by Assign itself, while the real one travels on to the base AssignTo;
// both must end in the same wording.
TEST(Persistent, BaseAssignRaisesTheConversionError) {
    vcl::TPersistent target;
    vcl::TPersistent source;
    const struct {
        const vcl::TPersistent* source;
        const char* message;
    } cases[] = {{nullptr, "Cannot assign a nil to a TPersistent"},
                 {&source, "Cannot assign a TPersistent to a TPersistent"}};
    for (const auto& c : cases) {
        try {
            target.Assign(c.source);
            ADD_FAILURE() << c.message;
        } catch (const vcl::EConvertError& failure) {
            EXPECT_EQ(failure.Message(), c.message);
        }
    }
    try {
        target.SetPublishedProperty("Width", vcl::TFormValue{});
        FAIL();
    } catch (const vcl::EConvertError& failure) {
        EXPECT_EQ(failure.Message(), "Property Width does not exist");
    }
}

TEST(FormValue, TypedReadsTakeTheirKindOnly) {
    // No kind is set here: the test relies on a new value being an integer.
    vcl::TFormValue integer;
    integer.integer = 3;
    EXPECT_EQ(integer.AsInteger("P"), 3);
    EXPECT_EQ(integer.AsFloat("P"), 3.0);
    vcl::TFormValue truth;
    truth.kind = vcl::TFormValue::Kind::Identifier;
    truth.identifier = "True";
    EXPECT_TRUE(truth.AsBoolean("P"));
    // Still the right kind, but neither of the two truth words.
    truth.identifier = "clBlack";
    EXPECT_THROW(truth.AsBoolean("P"), vcl::EConvertError);
    vcl::TFormValue text;
    text.kind = vcl::TFormValue::Kind::String;
    text.text = L"Caf\u00e9";
    EXPECT_EQ(text.AsText("P"), L"Caf\u00e9");
    try {
        // The property name passed in must turn up in the message.
        text.AsInteger("Scale");
        FAIL();
    } catch (const vcl::EConvertError& failure) {
        EXPECT_EQ(failure.Message(), "Invalid property value for Scale");
    }
}

} // namespace
