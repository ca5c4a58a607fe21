# zlib, built static from Debian's zlib source package: libharu compresses the
# PDF's page contents with it.
include(${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake)
mesavia_fetch_debian_source(zlib "zlib-*" ZLIB_SOURCE_DIR)

set(zlib_sources
    adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c inflate.c
    infback.c inftrees.c inffast.c trees.c uncompr.c zutil.c)
list(TRANSFORM zlib_sources PREPEND "${ZLIB_SOURCE_DIR}/")

add_library(zlibstatic STATIC ${zlib_sources})
# The library's own code is not ours to keep warning-free.
target_compile_options(zlibstatic PRIVATE -w)
set_target_properties(zlibstatic PROPERTIES C_STANDARD 99 ARCHIVE_OUTPUT_DIRECTORY
                                                            "${CMAKE_BINARY_DIR}/lib")
target_include_directories(zlibstatic SYSTEM INTERFACE "${ZLIB_SOURCE_DIR}")
