// Persistent objects, their published properties, change events and streams.
#pragma once

#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

namespace vcl {

class TPersistent;

// A change event: one handler, called with the object that changed. The
// handler is a bound method of its receiver (a lambda capturing it); the
// event never owns the receiver.
using TNotifyEvent = std::function<void(TPersistent* sender)>;

// One property value as a window description writes it.
struct TFormValue {
    enum class Kind { Integer, Float, String, Identifier, Set };

    Kind kind = Kind::Integer;
    std::int64_t integer = 0;     // Integer
    double real = 0.0;            // Float (an Integer reads as Float too)
    std::wstring text;            // String
    std::string identifier;       // Identifier: True, False, clBlack, tBARCODE_QRCODE ...
    std::vector<std::string> set; // Set: the members between [ and ]

    // Typed reads; a value of another kind raises EConvertError naming the property.
    std::int32_t AsInteger(std::string_view property) const;
    double AsFloat(std::string_view property) const;
    bool AsBoolean(std::string_view property) const;
    std::wstring AsText(std::string_view property) const;
    std::string AsAnsiText(std::string_view property) const;
    const std::string& AsIdentifier(std::string_view property) const;
    const std::vector<std::string>& AsSet(std::string_view property) const;
};

// EConvertError "Invalid property value for %s": the value a window
// description gives the property is not one it can take.
[[noreturn]] void RaiseInvalidPropertyValue(std::string_view property);

// The row of an identifier table that names identifier, or null: rows is a
// table whose rows carry an `identifier` and the `member` it stands for (and
// whatever else their class needs).
template <class Rows>
auto FindIdentifier(const Rows& rows, std::string_view identifier) -> decltype(&*std::begin(rows)) {
    for (const auto& row : rows) {
        if (row.identifier == identifier)
            return &row;
    }
    return nullptr;
}

// The member of an enumeration that a window description names. An
// identifier not in the table raises the invalid-value error for the property.
template <class Rows>
auto IdentifierMember(const Rows& rows, std::string_view identifier, std::string_view property) {
    if (const auto* row = FindIdentifier(rows, identifier))
        return row->member;
    RaiseInvalidPropertyValue(property);
}

// As IdentifierMember, for a value that must be an identifier.
template <class Rows>
auto ReadIdentifier(const Rows& rows, const TFormValue& value, std::string_view property) {
    return IdentifierMember(rows, value.AsIdentifier(property), property);
}

// A row of an identifier table that needs nothing more.
template <class Member> struct TIdentifierRow {
    std::string_view identifier;
    Member member;
};

// One published property of class Object: its name and how a value of a
// window description is written into an object. Each class keeps one table
// of these and hands the names it lacks on to its base.
template <class Object> struct TPublishedProperty {
    std::string_view name;
    void (*write)(Object& object, const TFormValue& value, std::string_view name);
};

// Writes the property of that name from the table; false when the table has
// no such property.
template <class Object, class Table>
bool SetPropertyFromTable(const Table& table, Object& object, std::string_view name,
                          const TFormValue& value) {
    for (const auto& property : table) {
        if (property.name == name) {
            property.write(object, value, name);
            return true;
        }
    }
    return false;
}

// An object with an assignment protocol and published properties that a
// window description sets by name.
class TPersistent {
public:
    TPersistent() = default;
    TPersistent(const TPersistent&) = delete;
    TPersistent& operator=(const TPersistent&) = delete;
    virtual ~TPersistent() = default;

    virtual const char* ClassName() const noexcept { return "TPersistent"; }

    // Copies source into this object. The base asks the source to assign
    // itself here; when it cannot (or source is null) EConvertError
    // "Cannot assign a %s to a %s" is raised.
    virtual void Assign(const TPersistent* source);

    // Sets the published property of that name. An unknown name raises
    // EConvertError "Property %s does not exist".
    virtual void SetPublishedProperty(std::string_view name, const TFormValue& value);
    // The published object property of that name (for "Barcode.BarcodeType"
    // style names), or null when there is none.
    virtual TPersistent* PublishedObject(std::string_view name);

protected:
    // Copies this object into dest; the base cannot and raises the conversion error.
    virtual void AssignTo(TPersistent* dest) const;
};

// Raises the conversion error of a failed Assign.
[[noreturn]] void RaiseAssignError(const TPersistent* source, const TPersistent& dest);

// A sequence of bytes.
class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Reads up to count bytes; returns how many were read.
    virtual std::int32_t Read(void* buffer, std::int32_t count) = 0;
    // Writes up to count bytes; returns how many were written.
    virtual std::int32_t Write(const void* buffer, std::int32_t count) = 0;
    virtual std::int64_t Size() const = 0;

    // Writes all count bytes or raises EWriteError "Stream write error", with
    // the system's reason where a file refused them.
    void WriteBuffer(const void* buffer, std::int32_t count);
    // Reads all count bytes or raises EReadError "Stream read error".
    void ReadBuffer(void* buffer, std::int32_t count);
    // Copies all of source into this stream.
    void CopyFrom(TStream& source);
};

// "Cannot create file \"%s\". %s": the file name as given, then the system's
// text for the error without trailing blanks, line breaks and full stops.
std::string CannotCreateFileMessage(const std::string& fileName, unsigned long errorCode);

enum class TFileMode { fmCreate, fmOpenRead };

// A file opened through CreateFileA and closed with the stream.
// fmCreate always creates (an existing file is replaced), for reading and
// writing, no sharing, normal attributes; failure raises EFCreateError
// "Cannot create file \"%s\". %s" with the absolute name and the system's
// trimmed text, also when what was opened is not a file on a disk (a
// device). fmOpenRead opens an existing file; failure raises EFOpenError.
// Both carry the system's error code.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& fileName, TFileMode mode);
    // Opens an existing file named in UTF-16 for reading (CreateFileW), as
    // fmOpenRead does.
    explicit TFileStream(const std::wstring& fileName);

    std::int32_t Read(void* buffer, std::int32_t count) override;
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Size() const override;

private:
    TScopedKernelHandle handle_;
};

// The names that a whole file's temporary file, and a run's folder for
// them, are tried under: one call for each attempt, until a name is not
// taken yet, gives the full name for `stem` in `folder` (which ends in a
// separator); the stem is "~<name>." for a file's temporary file and "~" for
// a run's folder.
using TTemporaryNames =
    std::function<std::wstring(const std::wstring& folder, const std::wstring& stem)>;
// The program's names: "<folder><stem><process id>-<serial>.tmp", the
// serial counting every name this process tried, so that no name is tried
// twice, used by another run, or known in advance to anybody who would
// prepare something there.
std::wstring RunTemporaryName(const std::wstring& folder, const std::wstring& stem);

// Creates (or replaces) the file fileName with what `write` puts into the
// stream it is given. Every whole file the program writes for the operator
// (images, sheets) goes through here, so that one place decides how a file
// comes to stand under its final name: the bytes go into a temporary file in
// the same folder, "~<name>.<process id>-<serial>.tmp", created anew so that
// nothing already there (a file, a folder, a link) is ever opened, written,
// followed or deleted, and moved over fileName only once it is complete;
// on any failure it is removed through its own handle. fileName is never a
// cut file, and two runs writing into one folder never meet. A name the
// system reads as a device is refused before anything is opened. Failures
// raise as TFileStream's do and name fileName: EFCreateError (with the
// system's reason) when the file cannot be created or replaced, EWriteError
// when a write falls short. The temporary file's names come from `names`.
void WriteWholeFile(const std::string& fileName, const std::function<void(TStream&)>& write,
                    const TTemporaryNames& names = RunTemporaryName);
// The same for a name in UTF-16; the failures' messages are in UTF-8.
void WriteWholeFile(const std::wstring& fileName, const std::function<void(TStream&)>& write,
                    const TTemporaryNames& names = RunTemporaryName);

// Whole files written one after another into one folder, as a batch writes
// its images: WriteWholeFile's rules, at less cost where the folder is large.
// Under Wine every lookup of a name that a folder does not hold re-reads the
// whole folder, and a file of its own costs three such lookups (its temporary
// file's creation, the read-only check of its name, the move's destination).
// Here the temporary files are made in a folder of the run's own inside the
// folder, "~<process id>-<serial>.tmp" (on the same volume, so the move stays
// a rename), and the read-only check reads one listing of the folder, made
// when the object is created: a file that becomes read-only later is not
// seen (Windows' move refuses it still; Wine's, as the superuser, replaces
// it). The run's folder is created anew (a name already taken is never used
// or entered), used only when it is seen to be a plain folder at its own
// place (its final path is the folder's and its name: not a link), held open
// without delete sharing, and removed through that handle at the end (left
// when something else put files in it, for the next clearing). Where it
// cannot be made so, each file's temporary file goes beside it, as
// WriteWholeFile puts it. A file outside the folder is written by
// WriteWholeFile itself. The names of the run's folder and of the temporary
// files come from `names`.
class TWholeFileFolder {
public:
    explicit TWholeFileFolder(const std::string& folder, TTemporaryNames names = RunTemporaryName);
    ~TWholeFileFolder();
    TWholeFileFolder(const TWholeFileFolder&) = delete;
    TWholeFileFolder& operator=(const TWholeFileFolder&) = delete;

    void WriteWholeFile(const std::string& fileName, const std::function<void(TStream&)>& write);

    // The folder, ending in a separator.
    const std::string& Folder() const { return folder_; }
    // The run's own folder for temporary files; empty when there is none.
    const std::string& TemporaryFolder() const { return temporaryFolder_; }

private:
    void ListReadOnlyNames();
    void MakeTemporaryFolder();
    bool IsReadOnly(const std::string& name) const;

    std::string folder_;
    TTemporaryNames names_;
    std::string temporaryFolder_;
    TScopedKernelHandle temporaryFolderHandle_;
    std::set<std::string> readOnlyNames_; // UpperCase, as SameText compares
};

// A read-only view of a resource of a module (FindResourceA, LoadResource,
// SizeofResource, LockResource). A missing resource raises EResNotFound
// "Resource %s not found".
class TResourceStream : public TStream {
public:
    TResourceStream(HMODULE module, const std::string& name, LPCSTR type);

    std::int32_t Read(void* buffer, std::int32_t count) override;
    // Raises EStreamError: a resource cannot be written.
    std::int32_t Write(const void* buffer, std::int32_t count) override;
    std::int64_t Size() const override { return size_; }

    const std::uint8_t* Memory() const { return memory_; }

private:
    const std::uint8_t* memory_ = nullptr;
    std::int32_t size_ = 0;
    std::int32_t position_ = 0;
};

} // namespace vcl
