/* The character set conversion that the decoder library calls (the POSIX
 * iconv interface), over the system's code pages: from the code pages Windows
 * has (UTF-8, ISO 8859, Shift JIS, Big5, the DOS and Windows code pages) into
 * UTF-8 only.
 *
 * Each call converts the whole input it is given, or nothing: a sequence that
 * is invalid or cut short fails with EILSEQ (also one in a code page's
 * user-defined range), output that does not fit with E2BIG. No conversion
 * keeps a state between calls. */
#ifndef MESAVIA_ICONV_H
#define MESAVIA_ICONV_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef void* iconv_t;

/* (iconv_t)-1 with errno EINVAL for a pair of character sets not converted. */
iconv_t iconv_open(const char* tocode, const char* fromcode);
/* The number of characters converted irreversibly (always 0), or (size_t)-1
 * with errno set; the pointers and counts move past what was converted. */
size_t iconv(iconv_t cd, char** inbuf, size_t* inbytesleft, char** outbuf, size_t* outbytesleft);
int iconv_close(iconv_t cd);

#ifdef __cplusplus
}
#endif

#endif
