#include "vcl/core/Classes.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace vcl {

void RaiseInvalidPropertyValue(std::string_view property) {
    throw EConvertError(Format("Invalid property value for %.*s", static_cast<int>(property.size()),
                               property.data()));
}

std::int32_t TFormValue::AsInteger(std::string_view property) const {
    if (kind != Kind::Integer)
        RaiseInvalidPropertyValue(property);
    return static_cast<std::int32_t>(integer);
}

double TFormValue::AsFloat(std::string_view property) const {
    if (kind == Kind::Integer)
        return static_cast<double>(integer);
    if (kind != Kind::Float)
        RaiseInvalidPropertyValue(property);
    return real;
}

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
    if (Write(buffer, count) != count)
        throw EWriteError("Stream write error", GetLastError());
}

void TStream::ReadBuffer(void* buffer, std::int32_t count) {
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError("Stream read error");
}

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
    const std::string path = IsDeviceName(shownName) ? shownName : ExpandFileName(shownName);
    throw EFCreateError(CannotCreateFileMessage(path, error), error);
}

// Creates fileName (an existing file is replaced) for reading and writing,
// unshared; a failure names shownName. A name can reach a device by ways no
// name check foresees, so what was opened must be a file on a disk.
HANDLE CreateDiskFile(const std::string& fileName, const std::string& shownName) {
    const HANDLE handle = CreateFileA(fileName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        RaiseCannotCreate(shownName, GetLastError());
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        RaiseCannotCreate(shownName, ERROR_INVALID_NAME);
    }
    return handle;
}

std::int32_t WriteToFile(HANDLE handle, const void* buffer, std::int32_t count) {
    DWORD done = 0;
    if (count <= 0 || !WriteFile(handle, buffer, static_cast<DWORD>(count), &done, nullptr))
        return 0;
    return static_cast<std::int32_t>(done);
}

} // namespace

namespace {

[[noreturn]] void RaiseCannotOpen(const std::string& shownName, DWORD error) {
    throw EFOpenError(Format("Cannot open file \"%s\". %s", shownName.c_str(),
                             SysErrorMessageTrimmed(error).c_str()),
                      error);
}

} // namespace

TFileStream::TFileStream(const std::string& fileName, TFileMode mode) {
    if (mode == TFileMode::fmCreate) {
        handle_ = CreateDiskFile(fileName, fileName);
    } else {
        handle_ = CreateFileA(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            RaiseCannotOpen(ExpandFileName(fileName), error);
        }
    }
}

TFileStream::TFileStream(const std::wstring& fileName)
    : handle_(CreateFileW(fileName.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {
    if (handle_ == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        RaiseCannotOpen(WideToAnsi(ExpandFileName(fileName)), error);
    }
}

TFileStream::~TFileStream() {
    if (handle_ != INVALID_HANDLE_VALUE)
        CloseHandle(handle_);
}

std::int32_t TFileStream::Read(void* buffer, std::int32_t count) {
    DWORD done = 0;
    if (count <= 0 || !ReadFile(handle_, buffer, static_cast<DWORD>(count), &done, nullptr))
        return 0;
    return static_cast<std::int32_t>(done);
}

std::int32_t TFileStream::Write(const void* buffer, std::int32_t count) {
    return WriteToFile(handle_, buffer, count);
}

std::int64_t TFileStream::Size() const {
    LARGE_INTEGER size{};
    return GetFileSizeEx(handle_, &size) ? size.QuadPart : 0;
}

namespace {

TWholeFileSeams wholeFileSeams;

// A file's bytes under "~<name>.tmp" beside it, until they are complete and
// take the file's own name. Left unfinished, the temporary file is removed.
class TTemporaryFile : public TStream {
public:
    explicit TTemporaryFile(const std::string& fileName)
        : fileName_(fileName),
          temporaryName_(ExtractFilePath(fileName) + "~" + ExtractFileName(fileName) + ".tmp"),
          handle_(CreateDiskFile(temporaryName_, fileName)) {}
    ~TTemporaryFile() override {
        Close();
        if (!moved_)
            DeleteFileA(temporaryName_.c_str());
    }

    // Only written: nothing is read back from a file being made.
    std::int32_t Read(void*, std::int32_t) override { return 0; }
    std::int32_t Write(const void* buffer, std::int32_t count) override {
        const std::int32_t done = WriteToFile(handle_, buffer, Room(count));
        size_ += done;
        if (wholeFileSeams.capacity >= 0)
            wholeFileSeams.capacity -= done;
        return done;
    }
    std::int64_t Size() const override { return size_; }

    // Gives the complete file its own name, replacing a file of that name.
    void MoveOverFileName() {
        Close();
        if (wholeFileSeams.beforeMove)
            wholeFileSeams.beforeMove(temporaryName_);
        // Windows never moves over a read-only file; Wine, run by the
        // superuser, would. The operator's protection holds on both.
        if (FileIsReadOnly(fileName_))
            RaiseCannotCreate(fileName_, ERROR_ACCESS_DENIED);
        if (!MoveFileExA(temporaryName_.c_str(), fileName_.c_str(), MOVEFILE_REPLACE_EXISTING))
            RaiseCannotCreate(fileName_, WhyNotReplaceable(GetLastError()));
        moved_ = true;
    }

private:
    // count, or less where a seam plays a full disk.
    std::int32_t Room(std::int32_t count) const {
        if (wholeFileSeams.capacity < 0)
            return count;
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(wholeFileSeams.capacity, 0, count));
    }

    void Close() {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

    // The reason the file name cannot be replaced, as creating the file in
    // place would have met it: under Wine the move's own error does not name
    // a file held open without sharing ("access denied" or "file not found").
    DWORD WhyNotReplaceable(DWORD moveError) const {
        const HANDLE probe = CreateFileA(fileName_.c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (probe != INVALID_HANDLE_VALUE) {
            CloseHandle(probe);
            return moveError;
        }
        const DWORD openError = GetLastError();
        return openError == ERROR_FILE_NOT_FOUND ? moveError : openError;
    }

    std::string fileName_;
    std::string temporaryName_;
    HANDLE handle_;
    std::int64_t size_ = 0;
    bool moved_ = false;
};

} // namespace

void WriteWholeFile(const std::string& fileName, const std::function<void(TStream&)>& write) {
    if (IsDeviceName(fileName))
        RaiseCannotCreate(fileName, ERROR_INVALID_NAME);
    TTemporaryFile file(fileName);
    write(file);
    file.MoveOverFileName();
}

TScopedWholeFileSeams::TScopedWholeFileSeams(TWholeFileSeams seams)
    : previous_(std::exchange(wholeFileSeams, std::move(seams))) {}

TScopedWholeFileSeams::~TScopedWholeFileSeams() {
    wholeFileSeams = std::move(previous_);
}

TResourceStream::TResourceStream(HMODULE module, const std::string& name, LPCSTR type) {
    HRSRC resource = FindResourceA(module, name.c_str(), type);
    if (resource == nullptr)
        throw EResNotFound(Format("Resource %s not found", name.c_str()));
    HGLOBAL loaded = LoadResource(module, resource);
    if (loaded == nullptr)
        throw EResNotFound(Format("Resource %s not found", name.c_str()));
    size_ = static_cast<std::int32_t>(SizeofResource(module, resource));
    memory_ = static_cast<const std::uint8_t*>(LockResource(loaded));
    if (memory_ == nullptr)
        RaiseLastOSError();
}

std::int32_t TResourceStream::Read(void* buffer, std::int32_t count) {
    const std::int32_t available = std::max<std::int32_t>(0, size_ - position_);
    const std::int32_t taken = std::clamp(count, 0, available);
    std::memcpy(buffer, memory_ + position_, static_cast<std::size_t>(taken));
    position_ += taken;
    return taken;
}

std::int32_t TResourceStream::Write(const void*, std::int32_t) {
    throw EStreamError("Can't write to a read-only resource stream");
}

} // namespace vcl
