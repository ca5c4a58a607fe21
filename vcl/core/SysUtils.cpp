/*
 * Implements the base services over the Win32 API: formatting, locale settings, integer parsing,
 * error texts, path handling and code page conversions. Where a service exists for both ANSI and
 * wide text, a template or an overload holds the logic and the public functions pass in the A or W
 * call. Other functions build on these: the locale numbers go through StrToIntDef, the raising
 * helpers through SysErrorMessage, and the path functions through scans that step over double-byte
 * characters. FormatSettings holds the one piece of shared state, filled from the user's locale at
 * its first call.
 */
#include "vcl/core/SysUtils.h"

#include "vcl/core/ScopedHandles.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <optional>
#include <type_traits>
#include <vector>

#include <windows.h>

namespace vcl {

// Kept out of line so that the return address is the code that raised.
__attribute__((noinline)) Exception::Exception(std::string message)
    : message_(std::move(message)), address_(__builtin_return_address(0)) {}

// Formats twice: the first pass only measures, the second writes into a string of that size. An
// empty result or a formatting error gives an empty string.
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list count;
    // vsnprintf uses up the list it is given, so the measuring pass works on a copy and args stays
    // fresh for the writing pass.
    va_copy(count, args);
    const int length = std::vsnprintf(nullptr, 0, format, count);
    va_end(count);
    std::string result(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(result.data(), result.size() + 1, format, args);
    va_end(args);
    return result;
}

namespace {

std::string LocaleText(LCTYPE item, const char* fallback) {
    char buffer[256] = {};
    const int length = GetLocaleInfoA(LOCALE_USER_DEFAULT, item, buffer, sizeof buffer);
    // The returned length counts the terminating null: "." comes back as 2 and is kept as one
    // character. A length of 1 is an empty text and 0 a failure, and both give the fallback.
    return length > 1 ? std::string(buffer, static_cast<std::size_t>(length - 1)) : fallback;
}

// Keeps the first byte alone, so a separator of several characters is cut to its first.
char LocaleChar(LCTYPE item, char fallback) {
    const std::string text = LocaleText(item, "");
    return text.empty() ? fallback : text.front();
}

// A missing or unreadable number gives the fallback, because the empty text does not parse.
std::uint8_t LocaleNumber(LCTYPE item, std::uint8_t fallback) {
    return static_cast<std::uint8_t>(StrToIntDef(LocaleText(item, ""), fallback));
}

} // namespace

TFormatSettings LocaleFormatSettings() {
    TFormatSettings settings;
    settings.CurrencyString = LocaleText(LOCALE_SCURRENCY, "");
    settings.CurrencyFormat = LocaleNumber(LOCALE_ICURRENCY, 0);
    settings.NegCurrFormat = LocaleNumber(LOCALE_INEGCURR, 0);
    settings.ThousandSeparator = LocaleChar(LOCALE_STHOUSAND, ',');
    settings.DecimalSeparator = LocaleChar(LOCALE_SDECIMAL, '.');
    settings.CurrencyDecimals = LocaleNumber(LOCALE_ICURRDIGITS, 2);
    settings.DateSeparator = LocaleChar(LOCALE_SDATE, '/');
    settings.ShortDateFormat = LocaleText(LOCALE_SSHORTDATE, "m/d/yy");
    settings.LongDateFormat = LocaleText(LOCALE_SLONGDATE, "mmmm d, yyyy");
    settings.TimeSeparator = LocaleChar(LOCALE_STIME, ':');
    settings.TimeAMString = LocaleText(LOCALE_S1159, "am");
    settings.TimePMString = LocaleText(LOCALE_S2359, "pm");
    // Fixed rather than read from the locale, unlike the settings around it.
    settings.ShortTimeFormat = "hh:nn";
    settings.LongTimeFormat = LocaleText(LOCALE_STIMEFORMAT, "hh:nn:ss");
    settings.ListSeparator = LocaleChar(LOCALE_SLIST, ',');
    return settings;
}

// Callers get a reference to the single instance, so a change made through it is seen by every
// later reader.
TFormatSettings& FormatSettings() {
    static TFormatSettings settings = LocaleFormatSettings();
    return settings;
}

namespace {

int DigitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    // A letter is valued first and then rejected by the base: 'a' is 10, which is a digit in base
    // 16 but gives -1 in base 10.
    return value < base ? value : -1;
}

} // namespace

// Consumes blanks, sign and base prefix in that order, then digits to the end. The result is
// stored only after the whole text has been accepted. So "-$10" reads as -16, while "$-10" fails
// because '-' is not a digit.
bool TryStrToInt(std::string_view text, std::int32_t& value) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Nothing is left for digits: this refuses "", "-", "$" and "0x". A lone "0" is not taken for
    // a prefix and still reads as zero.
    if (i == text.size())
        return false;

    // Hexadecimal digits give the 32-bit pattern; decimal ones must fit the range.
    const std::uint64_t limit =
        base == 16 ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    // Checking the limit after each digit keeps the value far below the 64-bit range, however long
    // the text is.
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        if (digit < 0)
            return false;
        magnitude = magnitude * base + digit;
        if (magnitude > limit)
            return false;
    }
    // A hexadecimal pattern is taken as two's complement, so "$FFFFFFFF" gives -1.
    std::int64_t result = base == 16
                              ? static_cast<std::int32_t>(static_cast<std::uint32_t>(magnitude))
                              : static_cast<std::int64_t>(magnitude);
    // Negating in 64 bits avoids overflow: "-$80000000" turns -2147483648 into 2147483648, and the
    // conversion below brings it back to -2147483648.
    if (negative)
        result = -result;
    value =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(result)));
    return true;
}

std::int32_t StrToIntDef(std::string_view text, std::int32_t fallback) {
    std::int32_t value = fallback;
    return TryStrToInt(text, value) ? value : fallback;
}

std::int32_t StrToInt(std::string_view text) {
    std::int32_t value = 0;
    // The precision passes the view's length, since a string_view need not end in a null.
    if (!TryStrToInt(text, value))
        throw EConvertError(Format("'%.*s' is not a valid integer value",
                                   static_cast<int>(text.size()), text.data()));
    return value;
}

namespace {

// The system's text for an error code through the code page's or the wide call.
template <class Char, class Call>
std::basic_string<Char> SystemText(unsigned long errorCode, Call formatMessage) {
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the call allocates the text and stores its pointer here,
    // which is why the address of the pointer is passed as if it were the buffer. It stays null
    // when the system has no text for the code.
    Char* buffer = nullptr;
    const DWORD length =
        formatMessage(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                          FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                      nullptr, errorCode, 0, reinterpret_cast<Char*>(&buffer), 0, nullptr);
    // Owns the allocation from here on, so LocalFree runs even if building the returned string
    // throws.
    const TScopedHandle<Char*, LocalFree> allocated(buffer);
    if (!allocated)
        return {};
    return std::basic_string<Char>(buffer, length);
}

// Without trailing blanks, line breaks and full stops.
template <class Char> std::basic_string<Char> Trimmed(std::basic_string<Char> text) {
    // The comparison is made unsigned because a plain char may be signed: an accented letter of
    // the ANSI code page would then be negative and be cut off as a blank. "Access is denied.\r\n"
    // becomes "Access is denied".
    while (!text.empty() && (text.back() == Char('.') ||
                             static_cast<std::make_unsigned_t<Char>>(text.back()) <= ' '))
        text.pop_back();
    return text;
}

} // namespace

std::string SysErrorMessage(unsigned long errorCode) {
    return SystemText<char>(errorCode, FormatMessageA);
}

std::string SysErrorMessageTrimmed(unsigned long errorCode) {
    return Trimmed(SysErrorMessage(errorCode));
}

std::string Utf8SysErrorMessageTrimmed(unsigned long errorCode) {
    return WideToUtf8(Trimmed(SystemText<wchar_t>(errorCode, FormatMessageW)));
}

void RaiseLastOSError() {
    // Read before anything else, since later system calls may overwrite the thread's last error.
    const DWORD code = GetLastError();
    throw EOSError(Format("System Error.  Code: %lu.\r\n%s", code, SysErrorMessage(code).c_str()));
}

void RaiseLastOutOfResources() {
    const DWORD error = GetLastError();
    const std::string text = error != 0 ? SysErrorMessage(error) : std::string();
    // Covers both no recorded error and a code without a text. RaiseOutOfResources does not
    // return, so the throw below always has a text.
    if (text.empty())
        RaiseOutOfResources();
    throw EOutOfResources(text);
}

namespace {

// The path's attributes, or nothing when they cannot be read.
std::optional<DWORD> Attributes(DWORD attributes) {
    // The failure value has all its bits set, so without this check a missing path would pass for
    // a read-only directory.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return std::nullopt;
    return attributes;
}
std::optional<DWORD> FileAttributes(const std::string& path) {
    return Attributes(GetFileAttributesA(path.c_str()));
}
std::optional<DWORD> FileAttributes(const std::wstring& path) {
    return Attributes(GetFileAttributesW(path.c_str()));
}

bool IsDirectory(std::optional<DWORD> attributes) {
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A folder can carry the read-only attribute too, and is excluded here.
bool IsReadOnlyFile(std::optional<DWORD> attributes) {
    return attributes && !IsDirectory(attributes) && (*attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

} // namespace

bool FileExists(const std::string& fileName) {
    const auto attributes = FileAttributes(fileName);
    return attributes && (*attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool DirectoryExists(const std::string& directory) {
    return IsDirectory(FileAttributes(directory));
}

bool DirectoryExists(const std::wstring& directory) {
    return IsDirectory(FileAttributes(directory));
}

bool FileIsReadOnly(const std::string& fileName) {
    return IsReadOnlyFile(FileAttributes(fileName));
}

bool FileIsReadOnly(const std::wstring& fileName) {
    return IsReadOnlyFile(FileAttributes(fileName));
}

namespace {

// The absolute form through the code page's or the wide call.
template <class Char, class Call>
std::basic_string<Char> FullPathName(const std::basic_string<Char>& fileName,
                                     Call getFullPathName) {
    std::vector<Char> buffer(MAX_PATH + 1);
    DWORD length = getFullPathName(fileName.c_str(), static_cast<DWORD>(buffer.size()),
                                   buffer.data(), nullptr);
    // On success the length leaves out the terminating null and is below the buffer's size; when
    // the buffer is too small it is the size needed. So reaching the size means that nothing
    // usable was written and the call must be repeated.
    if (length >= buffer.size()) {
        buffer.resize(length + 1);
        length = getFullPathName(fileName.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(),
                                 nullptr);
    }
    // A failed call hands the name back unchanged instead of an empty one.
    return length == 0 ? fileName : std::basic_string<Char>(buffer.data(), length);
}

} // namespace

std::string ExpandFileName(const std::string& fileName) {
    return FullPathName(fileName, GetFullPathNameA);
}

std::wstring ExpandFileName(const std::wstring& fileName) {
    return FullPathName(fileName, GetFullPathNameW);
}

namespace {

// The position after the last path delimiter ("\", "/" or ":"), honouring
// double-byte characters of the ANSI code page.
std::size_t AfterLastDelimiter(const std::string& path) {
    std::size_t after = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (IsDBCSLeadByte(static_cast<BYTE>(c)) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/' || c == ':')
            after = i + 1;
    }
    return after;
}

} // namespace

// Splits at the same position as ExtractFileName, so the two parts joined give the original path.
std::string ExtractFilePath(const std::string& fileName) {
    return fileName.substr(0, AfterLastDelimiter(fileName));
}

std::string ExtractFileName(const std::string& fileName) {
    return fileName.substr(AfterLastDelimiter(fileName));
}

namespace {

// Leaves bytes outside a to z alone, whatever the locale, which keeps SameText and UpperCase in
// agreement.
char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool SameText(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return UpperAscii(x) == UpperAscii(y);
           });
}

std::string UpperCase(std::string_view text) {
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), UpperAscii);
    return upper;
}

bool SameTextUtf8(std::string_view a, std::string_view b) {
    const std::wstring wideA = Utf8ToWide(a);
    const std::wstring wideB = Utf8ToWide(b);
    // A failed comparison returns 0, which is not CSTR_EQUAL, and so counts as different.
    return CompareStringOrdinal(wideA.data(), static_cast<int>(wideA.size()), wideB.data(),
                                static_cast<int>(wideB.size()), TRUE) == CSTR_EQUAL;
}

// Cuts the name at its first full stop, drops the blanks before it and compares what is left.
// "C:\out\com1 .txt" gives "com1 ", then "com1", whose first three letters and final digit make it
// a device.
bool IsDeviceName(const std::string& fileName) {
    const std::string name = ExtractFileName(fileName);
    std::string stem = name.substr(0, name.find('.'));
    // For a stem of blanks only, find_last_not_of gives npos; adding 1 wraps it to 0 and the whole
    // stem is erased.
    stem.erase(stem.find_last_not_of(' ') + 1);
    for (const char* device : {"CON", "PRN", "AUX", "NUL"})
        if (SameText(stem, device))
            return true;
    const std::string_view port = std::string_view(stem).substr(0, 3);
    // The size test comes first, so stem[3] is read only when it exists.
    return stem.size() == 4 && (SameText(port, "COM") || SameText(port, "LPT")) && stem[3] >= '0' &&
           stem[3] <= '9';
}

namespace {

// A module's file name, in the buffer that the code page's or the wide call fills.
template <class Char, class Call> std::basic_string<Char> ModuleFileName(Call getModuleFileName) {
    std::vector<Char> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            getModuleFileName(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A truncated name fills the buffer and returns its full size, so only a smaller length is
        // a complete name. Otherwise the buffer doubles, from 260 to 520 and so on. A failed call
        // returns 0 and ends the loop with an empty name.
        if (length < buffer.size())
            return std::basic_string<Char>(buffer.data(), length);
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

std::string ProgramFileName() {
    return ModuleFileName<char>(GetModuleFileNameA);
}

std::wstring WideProgramFileName() {
    return ModuleFileName<wchar_t>(GetModuleFileNameW);
}

// Walks from the start, since the last byte alone cannot show whether it is a "\" or the second
// half of a double-byte character. In the latter case the walk steps past the end and the answer
// is false. A trailing "/" does not count.
bool EndsWithPathDelimiter(const std::string& path) {
    if (path.empty())
        return false;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByte(static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
            ++i;
            continue;
        }
        if (i + 1 == path.size())
            return path[i] == '\\';
    }
    return false;
}

std::string IncludeTrailingPathDelimiter(const std::string& path) {
    return EndsWithPathDelimiter(path) ? path : path + '\\';
}

std::string ExcludeTrailingPathDelimiter(const std::string& path) {
    return EndsWithPathDelimiter(path) ? path.substr(0, path.size() - 1) : path;
}

namespace {

std::wstring ToWide(UINT codePage, std::string_view text) {
    // The system call treats a length of zero as an error, so empty text is answered here.
    if (text.empty())
        return {};
    const int count = static_cast<int>(text.size());
    // The first call asks for the size and the second converts. Passing the length explicitly
    // keeps embedded nulls and adds no terminator to the count.
    const int length = MultiByteToWideChar(codePage, 0, text.data(), count, nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), count, result.data(), length);
    return result;
}

std::string FromWide(UINT codePage, std::wstring_view text) {
    if (text.empty())
        return {};
    const int count = static_cast<int>(text.size());
    // Both trailing arguments stay null: the system then picks the replacement character itself,
    // and CP_UTF8 accepts nothing else there.
    const int length =
        WideCharToMultiByte(codePage, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), count, result.data(), length, nullptr, nullptr);
    return result;
}

} // namespace

std::wstring AnsiToWide(std::string_view text) {
    return ToWide(CP_ACP, text);
}
std::string WideToAnsi(std::wstring_view text) {
    return FromWide(CP_ACP, text);
}
std::string WideToUtf8(std::wstring_view text) {
    return FromWide(CP_UTF8, text);
}
std::wstring Utf8ToWide(std::string_view text) {
    return ToWide(CP_UTF8, text);
}

} // namespace vcl
