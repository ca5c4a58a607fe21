/* iconv over MultiByteToWideChar and WideCharToMultiByte: the input goes
 * through UTF-16 into UTF-8, whole. */
#include "iconv.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <windows.h>

struct conversion {
    UINT code_page; /* of the input; the output is UTF-8 */
};

/* The name without case, "-", "_" and blanks: "ISO8859-1" and "iso_8859_1"
 * both read "ISO88591". Gives 0 when the name does not fit. */
static int normalised(const char* name, char* out, size_t size) {
    size_t n = 0;
    for (; *name != '\0'; ++name) {
        if (*name == '-' || *name == '_' || *name == ' ')
            continue;
        if (n + 1 >= size)
            return 0;
        out[n++] = (char)toupper((unsigned char)*name);
    }
    out[n] = '\0';
    return 1;
}

/* The digits after a prefix as a number, or 0 when they are not all digits. */
static UINT number_after(const char* name, const char* prefix) {
    const size_t length = strlen(prefix);
    if (strncmp(name, prefix, length) != 0 || name[length] == '\0' || strlen(name + length) > 5)
        return 0;
    UINT number = 0;
    for (const char* c = name + length; *c != '\0'; ++c) {
        if (!isdigit((unsigned char)*c))
            return 0;
        number = number * 10 + (UINT)(*c - '0');
    }
    return number;
}

/* The Windows code page of a character set's name, or 0 when there is none. */
static UINT code_page_of(const char* name) {
    char key[32];
    if (!normalised(name, key, sizeof key))
        return 0;
    static const struct {
        const char* name;
        UINT code_page;
    } named[] = {{"UTF8", CP_UTF8}, {"ASCII", 20127},  {"USASCII", 20127}, {"LATIN1", 28591},
                 {"SJIS", 932},     {"SHIFTJIS", 932}, {"BIG5", 950},      {"GBK", 936},
                 {"EUCKR", 51949},  {"EUCJP", 20932}};
    for (size_t i = 0; i < sizeof named / sizeof named[0]; ++i)
        if (strcmp(key, named[i].name) == 0)
            return named[i].code_page;
    UINT part = number_after(key, "ISO8859");
    if (part >= 1 && part <= 16)
        return 28590 + part;
    if ((part = number_after(key, "CP")) != 0 || (part = number_after(key, "WINDOWS")) != 0)
        return part;
    return 0;
}

iconv_t iconv_open(const char* tocode, const char* fromcode) {
    const UINT code_page = code_page_of(fromcode);
    if (code_page_of(tocode) != CP_UTF8 || code_page == 0 || !IsValidCodePage(code_page)) {
        errno = EINVAL;
        return (iconv_t)-1;
    }
    struct conversion* conversion = malloc(sizeof *conversion);
    if (conversion == NULL) {
        errno = ENOMEM;
        return (iconv_t)-1;
    }
    conversion->code_page = code_page;
    return conversion;
}

int iconv_close(iconv_t cd) {
    free(cd);
    return 0;
}

/* The input's characters; some code pages refuse to be asked to reject
 * invalid input, and are read as the system reads them. */
static int to_wide(UINT code_page, const char* in, int length, WCHAR* out, int size) {
    const int read = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, in, length, out, size);
    if (read == 0 && GetLastError() == ERROR_INVALID_FLAGS)
        return MultiByteToWideChar(code_page, 0, in, length, out, size);
    return read;
}

/* Windows reads the user-defined ranges of its double-byte code pages (Shift
 * JIS from 0xF040, Big5 from 0x8140, ...) as private use characters; the
 * character sets themselves have no such characters. So text in another
 * character set that falls there reads as invalid, not as private use. */
static int private_use(const WCHAR* text, int length) {
    for (int i = 0; i < length; ++i)
        if (text[i] >= 0xE000 && text[i] <= 0xF8FF)
            return 1;
    return 0;
}

static size_t fail(int error) {
    errno = error;
    return (size_t)-1;
}

size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft) {
    /* A call without input would reset the state: there is none. */
    if (inbuf == NULL || *inbuf == NULL || *inbytesleft == 0)
        return 0;
    if (*inbytesleft > INT_MAX / 2)
        return fail(E2BIG);
    const UINT code_page = ((const struct conversion*)cd)->code_page;
    const int length = (int)*inbytesleft;
    const int characters = to_wide(code_page, *inbuf, length, NULL, 0);
    if (characters == 0)
        return fail(EILSEQ);
    WCHAR* wide = malloc((size_t)characters * sizeof *wide);
    if (wide == NULL)
        return fail(ENOMEM);
    to_wide(code_page, *inbuf, length, wide, characters);
    if (private_use(wide, characters)) {
        free(wide);
        return fail(EILSEQ);
    }
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, characters, NULL, 0, NULL, NULL);
    if (bytes == 0 || (size_t)bytes > *outbytesleft) {
        free(wide);
        return fail(bytes == 0 ? EILSEQ : E2BIG);
    }
    WideCharToMultiByte(CP_UTF8, 0, wide, characters, *outbuf, bytes, NULL, NULL);
    free(wide);
    *inbuf += length;
    *inbytesleft = 0;
    *outbuf += bytes;
    *outbytesleft -= (size_t)bytes;
    return 0;
}
