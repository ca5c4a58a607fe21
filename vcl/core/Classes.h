// Persistent objects, their published properties, change events and streams.
#pragma once

#include "vcl/core/ScopedHandles.h"
#include "vcl/core/SysUtils.h"

#include <cstdint>
#include <functional>
#include <iterator>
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

// Writes up to count bytes into an open file; how many were written (none
// when the system refused them: its reason is the thread's last error).
// The one write of file streams and whole files.
std::int32_t WriteToFile(HANDLE handle, const void* buffer, std::int32_t count);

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
