/*
 * Implements typed reads of property values, the assignment protocol of persistent objects, and
 * streams over files and resources. The stream classes supply Read and Write, which report how
 * much they moved; WriteBuffer, ReadBuffer and CopyFrom build on these and turn a short count into
 * an exception. File failures carry the system's error code, which is the thread's last error, so
 * it has to be fetched before another system call can replace it. Handles sit in scoped owners, so
 * an exception thrown after opening closes them.
 */
#include "vcl/core/Classes.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace vcl {

// A string_view need not end in a zero byte, so the name is printed with an explicit length
// (%.*s).
void RaiseInvalidPropertyValue(std::string_view property) {
    throw EConvertError(Format("Invalid property value for %.*s", static_cast<int>(property.size()),
                               property.data()));
}

std::int32_t TFormValue::AsInteger(std::string_view property) const {
    if (kind != Kind::Integer)
        RaiseInvalidPropertyValue(property);
    return static_cast<std::int32_t>(integer);
}

// An Integer is taken as well, because a description may write a whole number for a real property:
// 3 reads as 3.0. The reverse does not hold, as AsInteger refuses a Float.
double TFormValue::AsFloat(std::string_view property) const {
    if (kind == Kind::Integer)
        return static_cast<double>(integer);
    if (kind != Kind::Float)
        RaiseInvalidPropertyValue(property);
    return real;
}

// The spelling must match exactly: "true" is refused, as is any other identifier. The raising call
// does not return, so no value is needed after it.
bool TFormValue::AsBoolean(std::string_view property) const {
    if (kind == Kind::Identifier && (identifier == "True" || identifier == "False"))
        return identifier == "True";
    RaiseInvalidPropertyValue(property);
}

std::wstring TFormValue::AsText(std::string_view property) const {
    if (kind != Kind::String)
        RaiseInvalidPropertyValue(property);
    return text;
}

std::string TFormValue::AsAnsiText(std::string_view property) const {
    return WideToAnsi(AsText(property));
}

// The reference points into this value and is good only as long as the value lives unchanged;
// AsSet works the same way.
const std::string& TFormValue::AsIdentifier(std::string_view property) const {
    if (kind != Kind::Identifier)
        RaiseInvalidPropertyValue(property);
    return identifier;
}

const std::vector<std::string>& TFormValue::AsSet(std::string_view property) const {
    if (kind != Kind::Set)
        RaiseInvalidPropertyValue(property);
    return set;
}

// The work is handed to the source, whose AssignTo knows how to fill the destination. A class
// takes part by overriding either side; if neither does, the call ends in the base AssignTo, which
// raises. Null is caught first because the next call goes through the pointer.
void TPersistent::Assign(const TPersistent* source) {
    if (source == nullptr)
        RaiseAssignError(source, *this);
    source->AssignTo(this);
}

void TPersistent::AssignTo(TPersistent* dest) const {
    RaiseAssignError(this, *dest);
}

void RaiseAssignError(const TPersistent* source, const TPersistent& dest) {
    throw EConvertError(Format("Cannot assign a %s to a %s", source ? source->ClassName() : "nil",
                               dest.ClassName()));
}

// The end of the chain: a class passes on the names its own table lacks, so a name that arrives
// here is known to none of them. The value plays no part in the error.
void TPersistent::SetPublishedProperty(std::string_view name, const TFormValue&) {
    throw EConvertError(
        Format("Property %.*s does not exist", static_cast<int>(name.size()), name.data()));
}

TPersistent* TPersistent::PublishedObject(std::string_view) {
    return nullptr;
}

void TStream::WriteBuffer(const void* buffer, std::int32_t count) {
    if (count == 0)
        return;
    // Only a stream over the system's files sets a reason.
    SetLastError(ERROR_SUCCESS);
    // A partial write also raises, and the bytes already taken stay in the stream. The last error
    // was cleared before the call, so a stream that sets none reports 0 and not a leftover from an
    // earlier call.
    if (Write(buffer, count) != count)
        throw EWriteError("Stream write error", GetLastError());
}

// On a short read the buffer may already hold the bytes that were there.
void TStream::ReadBuffer(void* buffer, std::int32_t count) {
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

// Copies from the source's current position until a read returns nothing, so Size is not needed.
// 200000 bytes go as three chunks of 65536 and one of 3392. A short read is not the end; only 0 or
// less is.
void TStream::CopyFrom(TStream& source) {
    char chunk[65536];
    for (;;) {
        const std::int32_t got = source.Read(chunk, sizeof chunk);
        if (got <= 0)
            return;
        WriteBuffer(chunk, got);
    }
}

std::string CannotCreateFileMessage(const std::string& fileName, unsigned long errorCode) {
    return Format("Cannot create file \"%s\". %s", fileName.c_str(),
                  SysErrorMessageTrimmed(errorCode).c_str());
}

namespace {

// A failure names the file's full path; a device name as it was given, since
// expanded it reads as the device itself (\\.\NUL).
[[noreturn]] void RaiseCannotCreate(const std::string& shownName, DWORD error) {
    // The error arrives as a parameter because expanding the name may change the thread's last
    // error.
    const std::string path = IsDeviceName(shownName) ? shownName : ExpandFileName(shownName);
    throw EFCreateError(CannotCreateFileMessage(path, error), error);
}

// Creates fileName (an existing file is replaced) for reading and writing,
// unshared; a failure names shownName. A name can reach a device by ways no
// name check foresees, so what was opened must be a file on a disk.
TScopedKernelHandle CreateDiskFile(const std::string& fileName, const std::string& shownName) {
    // Share mode 0 keeps every other open of the file out until the handle is closed.
    TScopedKernelHandle handle(CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                           nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle)
        RaiseCannotCreate(shownName, GetLastError());
    // The open itself succeeded here, so there is no system error to pass on and
    // ERROR_INVALID_NAME stands in for it. The handle is closed as the exception leaves.
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK)
        RaiseCannotCreate(shownName, ERROR_INVALID_NAME);
    return handle;
}

} // namespace

std::int32_t WriteToFile(HANDLE handle, const void* buffer, std::int32_t count) {
    DWORD done = 0;
    // The count is checked before the cast: -1 would become 4294967295 as a DWORD.
    if (count <= 0 || !WriteFile(handle, buffer, static_cast<DWORD>(count), &done, nullptr))
        return 0;
    return static_cast<std::int32_t>(done);
}

namespace {

std::string AnsiFullName(const std::string& fileName) {
    return ExpandFileName(fileName);
}

// The name is expanded in UTF-16 and converted only for the message, so characters outside the
// ANSI code page do not affect which path is looked up. The two overloads let one template serve
// both constructors.
std::string AnsiFullName(const std::wstring& fileName) {
    return WideToAnsi(ExpandFileName(fileName));
}

// EFOpenError for the calling thread's last error, naming the file's full
// path; the error is read before the name's expansion can change it.
template <class Name> [[noreturn]] void RaiseLastCannotOpen(const Name& fileName) {
    const DWORD error = GetLastError();
    throw EFOpenError(Format("Cannot open file \"%s\". %s", AnsiFullName(fileName).c_str(),
                             SysErrorMessageTrimmed(error).c_str()),
                      error);
}

} // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) {
    if (mode == TFileMode::fmCreate) {
        handle_ = CreateDiskFile(fileName, fileName);
    } else {
        // Other readers may share the file, but nobody may open it for writing meanwhile. The
        // handle has read access only, so a Write on this stream is refused by the system.
        handle_.Reset(CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!handle_)
            RaiseLastCannotOpen(fileName);
    }
}

TFileStream::TFileStream(const std::wstring& fileName)
    : handle_(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (!handle_)
        RaiseLastCannotOpen(fileName);
}

// The end of the file and a failed read both give 0, so CopyFrom stops at either and ReadBuffer
// raises for either.
std::int32_t TFileStream::Read(void* buffer, std::int32_t count) {
    DWORD done = 0;
    if (count <= 0 || !ReadFile(handle_.Get(), buffer, static_cast<DWORD>(count), &done, nullptr))
        return 0;
    return static_cast<std::int32_t>(done);
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count) {
    return WriteToFile(handle_.Get(), buffer, count);
}

std::int64_t TFileStream::Size() const {
    LARGE_INTEGER size{};
    return GetFileSizeEx(handle_.Get(), &size) ? size.QuadPart : 0;
}

// Nothing is copied or released: the memory belongs to the loaded module, and the stream may be
// used only while that module stays loaded.
TResourceStream::TResourceStream(HMODULE module, const std::string& name, LPCSTR type) {
    HRSRC resource = FindResourceA(module, name.c_str(), type);
    if (resource == nullptr)
        RaiseResourceNotFound(name);
    HGLOBAL loaded = LoadResource(module, resource);
    if (loaded == nullptr)
        RaiseResourceNotFound(name);
    size_ = static_cast<std::int32_t>(SizeofResource(module, resource));
    memory_ = static_cast<const std::uint8_t*>(LockResource(loaded));
    if (memory_ == nullptr)
        RaiseLastOSError();
}

std::int32_t TResourceStream::Read(void* buffer, std::int32_t count) {
    const std::int32_t available = std::max<std::int32_t>(0, size_ - position_);
    // Limits the request to what is left: with size 10 and position 8, a count of 5 gives 2 bytes,
    // and the next call gives 0. A negative count also gives 0.
    const std::int32_t taken = std::clamp(count, 0, available);
    std::memcpy(buffer, memory_ + position_, static_cast<std::size_t>(taken));
    position_ += taken;
    return taken;
}

// Throws instead of returning 0, so WriteBuffer passes on this error and not its own "Stream write
// error".
std::int32_t TResourceStream::Write(const void*, std::int32_t) {
    throw EStreamError("Can't write to a read-only resource stream");
}

} // namespace vcl
