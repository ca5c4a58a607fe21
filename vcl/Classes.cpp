/*
 * Implements typed reading of form values, assignment between objects, and byte streams over files
 * and resources. A form value is read through an accessor that checks its kind and raises an error
 * naming the property when it does not fit. Streams have two layers: Read and Write may move fewer
 * bytes than asked and report the count, while ReadBuffer and WriteBuffer turn a short count into
 * an exception. CopyFrom joins the two, reading loosely and writing strictly.
 */
#include "vcl/Classes.h"

#include <algorithm>
#include <cstring>

namespace vcl {

// A string_view need not end in a zero byte, so its length goes along with the pointer through
// %.*s.
void RaiseInvalidPropertyValue(std::string_view property) {
    throw EConvertError(Format("Invalid property value for %.*s", static_cast<int>(property.size()),
                               property.data()));
}

std::int32_t TFormValue::AsInteger(std::string_view property) const {
    if (kind != Kind::Integer)
        RaiseInvalidPropertyValue(property);
    return static_cast<std::int32_t>(integer);
}

// Takes an integer as well, because a whole number may stand where a fraction is expected: 3 is
// returned as 3.0. The other accessors take a single kind.
double TFormValue::AsFloat(std::string_view property) const {
    if (kind == Kind::Integer)
        return static_cast<double>(integer);
    if (kind != Kind::Float)
        RaiseInvalidPropertyValue(property);
    return real;
}

// The comparison is exact, so "true" in lower case is refused. An identifier that is neither word,
// such as clBlack, raises the same error as a value of the wrong kind.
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

// The target hands the work to the source, which copies itself into it. The base AssignTo only
// raises, so a copy succeeds only where a class supplies its own Assign or AssignTo. Null is
// caught first, as there is no object to call.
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

// The base has no properties of its own, so whatever name reaches it is reported as missing and
// the value is ignored.
void TPersistent::SetPublishedProperty(std::string_view name, const TFormValue&) {
    throw EConvertError(
        Format("Property %.*s does not exist", static_cast<int>(name.size()), name.data()));
}

TPersistent* TPersistent::PublishedObject(std::string_view) {
    return nullptr;
}

// A count of 0 never reaches Write, so it passes even on a stream that is full. After a short
// write the bytes already taken stay in the stream.
void TStream::WriteBuffer(const void* buffer, std::int32_t count) {
    if (count != 0 && Write(buffer, count) != count)
        throw EWriteError("Stream write error");
}

void TStream::ReadBuffer(void* buffer, std::int32_t count) {
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

void TStream::CopyFrom(TStream& source) {
    char chunk[65536];
    for (;;) {
        // A short read is normal here, so exactly the bytes received are passed on and only a
        // count of 0 or less ends the copy. With full reads, 200000 bytes go as three chunks of
        // 65536 and one of 3392.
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

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) : fileName_(fileName) {
    if (mode == TFileMode::fmCreate) {
        // Share mode 0 keeps every other open of the file out until this handle closes, and
        // CREATE_ALWAYS empties a file that already exists. Opening for reading, below, lets other
        // readers in but no writers.
        handle_ = CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            // Taken before anything else is called, since building the message may itself change
            // the thread's last error.
            const DWORD error = GetLastError();
            throw EFCreateError(CannotCreateFileMessage(ExpandFileName(fileName), error));
        }
    } else {
        handle_ = CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            throw EFOpenError(Format("Cannot open file \"%s\". %s",
                                     ExpandFileName(fileName).c_str(),
                                     SysErrorMessageTrimmed(error).c_str()));
        }
    }
}

TFileStream::~TFileStream() {
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count) {
    DWORD done = 0;
    // The count is checked before the cast: as a DWORD, -1 would ask for 4294967295 bytes.
    if (count <= 0 || !ReadFile(handle_, buffer, static_cast<DWORD>(count), &done, nullptr))
        return 0;
    return static_cast<std::int32_t>(done);
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count) {
    DWORD done = 0;
    if (count <= 0 || !WriteFile(handle_, buffer, static_cast<DWORD>(count), &done, nullptr))
        return 0;
    return static_cast<std::int32_t>(done);
}

std::int64_t TFileStream::Size() const {
    LARGE_INTEGER size{};
    return GetFileSizeEx(handle_, &size) ? size.QuadPart : 0;
}

// The destructor closes the file even when write throws. An existing file is already emptied by
// the time write is called.
void WriteWholeFile(const std::string& fileName, const std::function<void(TStream&)>& write) {
    TFileStream stream(fileName, TFileMode::fmCreate);
    write(stream);
}

TResourceStream::TResourceStream(HMODULE module, const std::string& name, LPCSTR type) {
    HRSRC resource = FindResourceA(module, name.c_str(), type);
    if (resource == nullptr)
        throw EResNotFound(Format("Resource %s not found", name.c_str()));
    HGLOBAL loaded = LoadResource(module, resource);
    if (loaded == nullptr)
        throw EResNotFound(Format("Resource %s not found", name.c_str()));
    size_ = static_cast<std::int32_t>(SizeofResource(module, resource));
    // Nothing is released later: the pointer leads into the loaded module and stays valid as long
    // as the module is loaded.
    memory_ = static_cast<const std::uint8_t*>(LockResource(loaded));
    if (memory_ == nullptr)
        RaiseLastOSError();
}

std::int32_t TResourceStream::Read(void* buffer, std::int32_t count) {
    const std::int32_t available = std::max<std::int32_t>(0, size_ - position_);
    // Requests are cut to what is left: with 10 bytes and position 8, a request for 5 copies 2,
    // and the next one returns 0.
    const std::int32_t taken = std::clamp(count, 0, available);
    std::memcpy(buffer, memory_ + position_, static_cast<std::size_t>(taken));
    position_ += taken;
    return taken;
}

std::int32_t TResourceStream::Write(const void*, std::int32_t) {
    throw EStreamError("Can't write to a read-only resource stream");
}

} // namespace vcl
