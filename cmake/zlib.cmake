# zlib, static, as Debian ships it for this toolchain (libz-mingw-w64-dev):
# libharu compresses the PDF's page contents with it. Its header lies in the
# toolchain's own include folder; the archive is named whole, so that the
# import library beside it is never taken.
find_library(MESAVIA_ZLIB_ARCHIVE NAMES libz.a REQUIRED)
add_library(mesavia_zlib STATIC IMPORTED)
set_target_properties(mesavia_zlib PROPERTIES IMPORTED_LOCATION "${MESAVIA_ZLIB_ARCHIVE}")
