// Exceptions, number reading, system error texts, file names and text
// conversions: the runtime services that the rest of the program stands on.
#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace vcl {

// The base of every failure the program reports. The message is the text the
// user sees; ClassName() is what the start-up error box names.
class Exception : public std::exception {
public:
    // Records the code address that raised it (the caller of this
    // constructor), which the start-up error box reports.
    explicit Exception(std::string message);

    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    virtual const char* ClassName() const noexcept { return "Exception"; }
    const void* ExceptAddress() const noexcept { return address_; }

private:
    std::string message_;
    const void* address_ = nullptr;
};

// Declares a failure class that only differs from its base by its name. Its
// constructor is always inlined, so that the address Exception records is
// the code that raised and not a shared constructor.
#define VCL_DECLARE_EXCEPTION(Name, Base)                                                          \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        __attribute__((always_inline)) explicit Name(std::string message)                          \
            : Base(std::move(message)) {}                                                          \
        const char* ClassName() const noexcept override { return #Name; }                          \
    }

VCL_DECLARE_EXCEPTION(EConvertError, Exception);
VCL_DECLARE_EXCEPTION(EOutOfResources, Exception);
VCL_DECLARE_EXCEPTION(EInvalidOperation, Exception);
VCL_DECLARE_EXCEPTION(EResNotFound, Exception);
VCL_DECLARE_EXCEPTION(EOSError, Exception);
VCL_DECLARE_EXCEPTION(EStreamError, Exception);
VCL_DECLARE_EXCEPTION(EReadError, EStreamError);

// Declares a failure of the system's files whose reason travels with it (0
// where none was given), so that a caller can word its own box.
#define VCL_DECLARE_SYSTEM_STREAM_ERROR(Name)                                                      \
    class Name : public EStreamError {                                                             \
    public:                                                                                        \
        __attribute__((always_inline)) explicit Name(std::string message,                          \
                                                     unsigned long systemError = 0)                \
            : EStreamError(std::move(message)), systemError_(systemError) {}                       \
        const char* ClassName() const noexcept override { return #Name; }                          \
        unsigned long SystemError() const noexcept { return systemError_; }                        \
                                                                                                   \
    private:                                                                                       \
        unsigned long systemError_;                                                                \
    }

// A write that fell short. The user sees "Stream write error"; the system's
// reason is where a file refused the bytes (a full disk, say).
VCL_DECLARE_SYSTEM_STREAM_ERROR(EWriteError);
// A file that could not be created or replaced.
VCL_DECLARE_SYSTEM_STREAM_ERROR(EFCreateError);
// A file that could not be opened.
VCL_DECLARE_SYSTEM_STREAM_ERROR(EFOpenError);

// The process-wide regional format settings.
struct TFormatSettings {
    std::string CurrencyString;
    std::uint8_t CurrencyFormat = 0;
    std::uint8_t NegCurrFormat = 0;
    char ThousandSeparator = ',';
    char DecimalSeparator = '.';
    std::uint8_t CurrencyDecimals = 2;
    char DateSeparator = '/';
    std::string ShortDateFormat;
    std::string LongDateFormat;
    char TimeSeparator = ':';
    std::string TimeAMString;
    std::string TimePMString;
    std::string ShortTimeFormat;
    std::string LongTimeFormat;
    char ListSeparator = ',';
};

// The settings in force; start-up and the application object change them.
TFormatSettings& FormatSettings();
// The settings of the user's locale, as the system reports them.
TFormatSettings LocaleFormatSettings();

// printf-style formatting into a std::string.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Reads text as a signed 32-bit integer: leading blanks, at most one sign, then
// decimal digits, or hexadecimal digits after "$", "x" or "0x"; nothing may
// follow. Returns false (and leaves value alone) when the text does not read.
bool TryStrToInt(std::string_view text, std::int32_t& value);
std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback);
// As TryStrToInt, but a text that does not read raises EConvertError.
std::int32_t StrToInt(std::string_view text);

// The system's text for an error code, as FormatMessage gives it.
std::string SysErrorMessage(unsigned long errorCode);
// The system's text for an error code without trailing blanks, line breaks and
// full stops, ready to be placed inside a sentence.
std::string SysErrorMessageTrimmed(unsigned long errorCode);
// As SysErrorMessageTrimmed, in UTF-8 (the system's wide text).
std::string Utf8SysErrorMessageTrimmed(unsigned long errorCode);
// Raises EOSError for the calling thread's last error.
[[noreturn]] void RaiseLastOSError();

// The failures raised in more than one place, each by one helper with its
// one text. The helpers are always inlined, so that the address a failure
// records (the start-up error box's) is the code that raised it.
// EOutOfResources "Out of system resources".
[[noreturn]] __attribute__((always_inline)) inline void RaiseOutOfResources() {
    throw EOutOfResources("Out of system resources");
}
// EOutOfResources for a system object the system could not make: the
// system's text for the calling thread's last error, or "Out of system
// resources" where it gives none.
[[noreturn]] void RaiseLastOutOfResources();
// EResNotFound "Resource %s not found".
[[noreturn]] __attribute__((always_inline)) inline void
RaiseResourceNotFound(std::string_view name) {
    throw EResNotFound(
        Format("Resource %.*s not found", static_cast<int>(name.size()), name.data()));
}
// EOutOfResources "Error creating window: %s", with the system's text for
// the error without trailing blanks, line breaks and full stops.
[[noreturn]] __attribute__((always_inline)) inline void
RaiseWindowCreationError(unsigned long errorCode) {
    throw EOutOfResources(
        Format("Error creating window: %s", SysErrorMessageTrimmed(errorCode).c_str()));
}

// True when the path's attributes can be read and do not mark a folder;
// nothing else about the file is looked at.
bool FileExists(const std::string& fileName);
// True when the path exists and carries the directory attribute.
bool DirectoryExists(const std::string& directory);
// True when the path is a file (not a folder) that carries the read-only
// attribute.
bool FileIsReadOnly(const std::string& fileName);

// The same for a name in UTF-16, through the system's wide calls: every name
// a user can make, whatever the code page.
bool DirectoryExists(const std::wstring& directory);
bool FileIsReadOnly(const std::wstring& fileName);

// Whether two texts are equal when the ASCII letters' case is ignored.
bool SameText(std::string_view a, std::string_view b);
// The text with its ASCII letters in capitals: two texts are the same text
// (SameText) exactly when their capitals are equal.
std::string UpperCase(std::string_view text);
// Whether two UTF-8 texts are equal when the case of every letter is ignored
// ("NÃO" and "não"), as the system compares names (CompareStringOrdinal).
bool SameTextUtf8(std::string_view a, std::string_view b);

// The absolute form of a file name.
std::string ExpandFileName(const std::string& fileName);
std::wstring ExpandFileName(const std::wstring& fileName);
// The folder of a path, with its trailing separator ("C:\Apps\gen.exe" gives "C:\Apps\").
std::string ExtractFilePath(const std::string& fileName);
// The name of a path without its folder.
std::string ExtractFileName(const std::string& fileName);
// True when the system reads the path's file name as a device (CON, PRN, AUX,
// NUL, COM0 to COM9, LPT0 to LPT9, in any case), alone or followed by blanks,
// a full stop or more text after a full stop: "nul.com.br_U1.bmp" is NUL.
bool IsDeviceName(const std::string& fileName);
// The full path of the running program's file.
std::string ProgramFileName();
std::wstring WideProgramFileName();

// True when the text's last character is a single-byte "\" and not the second
// byte of a double-byte character of the ANSI code page.
bool EndsWithPathDelimiter(const std::string& path);
// The path with a trailing "\", added only where it has none.
std::string IncludeTrailingPathDelimiter(const std::string& path);
// The path without its last "\", removed only where it ends in one (and one
// only: "C:\a\\" gives "C:\a\").
std::string ExcludeTrailingPathDelimiter(const std::string& path);

// Conversions between the system's ANSI code page, UTF-16 and UTF-8. A
// character the ANSI code page lacks becomes its replacement character.
std::wstring AnsiToWide(std::string_view text);
std::string WideToAnsi(std::wstring_view text);
std::string WideToUtf8(std::wstring_view text);
std::wstring Utf8ToWide(std::string_view text);

} // namespace vcl
