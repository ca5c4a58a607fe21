#include "vcl/core/WholeFile.h"

#include "vcl/core/FileSearch.h"
#include "vcl/core/FinalPath.h"
#include "vcl/core/SysUtils.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <utility>

namespace vcl {

namespace {

// How every temporary name ends, files and run folders alike.
constexpr std::wstring_view kTemporaryEnd = L".tmp";

// How a failure names the file being written: the caller's own text, in the
// code page or in UTF-8.
using TCannotCreateText = std::string (*)(const std::wstring& fileName, DWORD error);

std::string CannotCreateInCodePage(const std::wstring& fileName, DWORD error) {
    const std::string name = WideToAnsi(fileName);
    return CannotCreateFileMessage(IsDeviceName(name) ? name : ExpandFileName(name), error);
}

std::string CannotCreateInUtf8(const std::wstring& fileName, DWORD error) {
    const std::string name = WideToUtf8(fileName);
    const std::string shown = IsDeviceName(name) ? name : WideToUtf8(ExpandFileName(fileName));
    return "Cannot create file \"" + shown + "\". " + Utf8SysErrorMessageTrimmed(error);
}

// The system's own form of a full path, which a rename through a handle
// takes: \??\C:\..., \??\UNC\server\share\....
std::wstring NtPathName(const std::wstring& fullPath) {
    if (fullPath.starts_with(L"\\\\?\\"))
        return L"\\??\\" + fullPath.substr(4);
    if (fullPath.starts_with(L"\\\\"))
        return L"\\??\\UNC\\" + fullPath.substr(2);
    return L"\\??\\" + fullPath;
}

// Temporary names tried by this process so far.
std::atomic<unsigned long> temporaryNamesTried = 0;

// Where a whole file is made: the folder of its temporary file (empty:
// beside the file, "\\"-terminated otherwise), the names it is tried under,
// and how its final name is known to be read-only.
struct TWholeFilePlace {
    std::wstring temporaryFolder;
    const TTemporaryNames& names;
    std::function<bool(const std::wstring& fileName)> isReadOnly;
};

std::wstring TemporaryName(const std::wstring& fileName, const TWholeFilePlace& place) {
    const std::size_t folderEnd = fileName.find_last_of(L"\\/:") + 1;
    const std::wstring folder =
        place.temporaryFolder.empty() ? fileName.substr(0, folderEnd) : place.temporaryFolder;
    return place.names(folder, L"~" + fileName.substr(folderEnd) + L".");
}

// Whatever already stands at a name (a file, a folder, a link, even a
// dangling one) is never opened: creation fails there, and the next name is
// tried.
bool NameIsTaken(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}
constexpr int kTemporaryNameAttempts = 100;

// Makes a temporary file or folder under the names tried one after another,
// until one was not taken yet: `create` makes it under the next name and
// tells whether it did. Gives ERROR_SUCCESS, or the last attempt's error.
template <class Create> DWORD CreateUnderAFreeName(Create create) {
    DWORD error = ERROR_ALREADY_EXISTS;
    for (int attempt = 0; attempt < kTemporaryNameAttempts && NameIsTaken(error); ++attempt)
        error = create() ? ERROR_SUCCESS : GetLastError();
    return error;
}

// Removes the file or empty folder that the handle holds, wherever its name
// has gone meanwhile.
void DeleteThroughHandle(HANDLE handle) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = TRUE;
    SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
}

// A file under the final name that another program holds for a moment (one
// more run writing the same name, a viewer reading it) refuses the move until
// it lets go; one that stays held is reported after a tenth of a second.
bool MayBeMomentary(DWORD moveError) {
    return moveError == ERROR_ACCESS_DENIED || moveError == ERROR_SHARING_VIOLATION;
}
constexpr int kMoveAttempts = 20;
constexpr DWORD kMoveRetryMs = 5;

// A file's bytes under a temporary name of its own beside it, until they are
// complete and take the file's own name. The file is held open from its
// creation to its end, so that an unfinished one is removed through the very
// handle that made it: never by name, which could by then be a link whose
// target a deletion would take.
class TTemporaryFile : public TStream {
public:
    TTemporaryFile(std::wstring fileName, const TWholeFilePlace& place,
                   TCannotCreateText cannotCreate)
        : fileName_(std::move(fileName)), place_(place), cannotCreate_(cannotCreate) {
        Create();
    }
    ~TTemporaryFile() override {
        if (!moved_)
            DeleteThroughHandle(handle_.Get());
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;

    // Only written: nothing is read back from a file being made.
    std::int32_t Read(void*, std::int32_t) override { return 0; }
    std::int32_t Write(const void* buffer, std::int32_t count) override {
        const std::int32_t done = WriteToFile(handle_.Get(), buffer, count);
        size_ += done;
        return done;
    }
    std::int64_t Size() const override { return size_; }

    // Gives the complete file its own name, replacing a file of that name.
    void MoveOverFileName() {
        // Windows never moves over a read-only file; Wine, run by the
        // superuser, would. The operator's protection holds on both.
        if (place_.isReadOnly(fileName_))
            Raise(ERROR_ACCESS_DENIED);
        DWORD error = ERROR_SUCCESS;
        for (int attempt = 0; attempt < kMoveAttempts; ++attempt) {
            if (RenameOverFileName()) {
                // Held no longer than needed: an open file under its final
                // name would refuse the next run's replacement.
                handle_.Reset();
                moved_ = true;
                return;
            }
            error = GetLastError();
            if (!MayBeMomentary(error))
                break;
            Sleep(kMoveRetryMs);
        }
        Raise(WhyNotReplaceable(error));
    }

private:
    [[noreturn]] void Raise(DWORD error) const {
        throw EFCreateError(cannotCreate_(fileName_, error), error);
    }

    // Written and deletable by this handle alone; readable by others, and
    // movable, since the move names the file while it is still held.
    void Create() {
        const DWORD error = CreateUnderAFreeName([this] {
            temporaryName_ = TemporaryName(fileName_, place_);
            handle_.Reset(CreateFileW(temporaryName_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
            return static_cast<bool>(handle_);
        });
        if (error != ERROR_SUCCESS)
            Raise(error);
        if (GetFileType(handle_.Get()) != FILE_TYPE_DISK)
            Raise(ERROR_INVALID_NAME);
    }

    // The move, through the handle that wrote the file: what takes the name is
    // the file this run made, whatever its temporary name meanwhile became.
    // (MoveFileEx would open the temporary file again by its name: under Wine
    // three more requests to the server.)
    bool RenameOverFileName() const {
        const std::wstring target = NtPathName(ExpandFileName(fileName_));
        std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) +
                                         target.size() * sizeof(wchar_t));
        auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
        rename->ReplaceIfExists = TRUE;
        rename->RootDirectory = nullptr;
        rename->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
        std::memcpy(rename->FileName, target.data(), rename->FileNameLength);
        return SetFileInformationByHandle(handle_.Get(), FileRenameInfo, rename,
                                          static_cast<DWORD>(buffer.size())) != 0;
    }

    // The reason the file name cannot be replaced, as creating the file in
    // place would have met it: under Wine the move's own error does not name
    // a file held open without sharing ("access denied" or "file not found").
    DWORD WhyNotReplaceable(DWORD moveError) const {
        const TScopedKernelHandle probe(CreateFileW(fileName_.c_str(), GENERIC_READ | GENERIC_WRITE,
                                                    0, nullptr, OPEN_EXISTING,
                                                    FILE_ATTRIBUTE_NORMAL, nullptr));
        if (probe)
            return moveError;
        const DWORD openError = GetLastError();
        return openError == ERROR_FILE_NOT_FOUND ? moveError : openError;
    }

    std::wstring fileName_;
    const TWholeFilePlace& place_;
    TCannotCreateText cannotCreate_;
    std::wstring temporaryName_;
    TScopedKernelHandle handle_;
    std::int64_t size_ = 0;
    bool moved_ = false;
};

TWholeFilePlace BesideTheFile(const TTemporaryNames& names) {
    return {{}, names, [](const std::wstring& fileName) { return FileIsReadOnly(fileName); }};
}

void WriteWholeFileAt(const std::wstring& fileName, const TWholeFilePlace& place,
                      TCannotCreateText cannotCreate, const std::function<void(TStream&)>& write) {
    if (IsDeviceName(WideToUtf8(fileName)))
        throw EFCreateError(cannotCreate(fileName, ERROR_INVALID_NAME), ERROR_INVALID_NAME);
    TTemporaryFile file(fileName, place, cannotCreate);
    write(file);
    file.MoveOverFileName();
}

} // namespace

std::wstring RunTemporaryName(const std::wstring& folder, const std::wstring& stem) {
    return folder + stem + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++temporaryNamesTried) + std::wstring(kTemporaryEnd);
}

bool IsTemporaryName(std::wstring_view name) {
    return name.starts_with(L"~") && name.ends_with(kTemporaryEnd);
}

void WriteWholeFile(const std::string& fileName, const std::function<void(TStream&)>& write,
                    const TTemporaryNames& names) {
    WriteWholeFileAt(AnsiToWide(fileName), BesideTheFile(names), CannotCreateInCodePage, write);
}

void WriteWholeFile(const std::wstring& fileName, const std::function<void(TStream&)>& write,
                    const TTemporaryNames& names) {
    WriteWholeFileAt(fileName, BesideTheFile(names), CannotCreateInUtf8, write);
}

namespace {

bool IsPlainFolder(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    return GetFileType(handle) == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

std::string FinalPathOfFolder(const std::string& folder) {
    const TScopedKernelHandle handle(
        CreateFileA(folder.c_str(), FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!handle)
        return {};
    return FinalPathName(handle.Get());
}

} // namespace

TWholeFileFolder::TWholeFileFolder(const std::string& folder, TTemporaryNames names)
    : folder_(IncludeTrailingPathDelimiter(folder)), names_(std::move(names)) {
    ListReadOnlyNames();
    MakeTemporaryFolder();
}

TWholeFileFolder::~TWholeFileFolder() {
    if (temporaryFolderHandle_)
        DeleteThroughHandle(temporaryFolderHandle_.Get());
}

void TWholeFileFolder::ListReadOnlyNames() {
    for (const WIN32_FIND_DATAA& entry : TFileSearch(folder_ + "*")) {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
            (entry.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0)
            readOnlyNames_.insert(UpperCase(entry.cFileName));
    }
}

// Creates the run's folder under a name not taken yet, and keeps it only when
// the folder opened under that name lies at that very place.
void TWholeFileFolder::MakeTemporaryFolder() {
    const std::string finalFolder = FinalPathOfFolder(folder_);
    if (finalFolder.empty())
        return;
    std::string path;
    const DWORD error = CreateUnderAFreeName([&] {
        path = WideToAnsi(names_(AnsiToWide(folder_), L"~"));
        return CreateDirectoryA(path.c_str(), nullptr) != 0;
    });
    if (error != ERROR_SUCCESS)
        return;
    TScopedKernelHandle handle(CreateFileA(
        path.c_str(), DELETE | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle || !IsPlainFolder(handle.Get()) ||
        !LiesInPlace(FinalPathName(handle.Get()), finalFolder, ExtractFileName(path)))
        return;
    temporaryFolderHandle_ = std::move(handle);
    temporaryFolder_ = path + '\\';
}

bool TWholeFileFolder::IsReadOnly(const std::string& name) const {
    return readOnlyNames_.contains(UpperCase(name));
}

void TWholeFileFolder::WriteWholeFile(const std::string& fileName,
                                      const std::function<void(TStream&)>& write) {
    if (ExtractFilePath(fileName) != folder_) {
        vcl::WriteWholeFile(fileName, write, names_);
        return;
    }
    const TWholeFilePlace place{
        AnsiToWide(temporaryFolder_), names_,
        [this](const std::wstring& name) { return IsReadOnly(ExtractFileName(WideToAnsi(name))); }};
    WriteWholeFileAt(AnsiToWide(fileName), place, CannotCreateInCodePage, write);
}

} // namespace vcl
