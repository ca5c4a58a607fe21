# zint.dll, built from Debian's zint source package.
#
# The program imports the library by the name zint.dll, so both the DLL and the
# name recorded in its import library are "zint.dll". Only the ZBarcode_* API is
# exported (DLL_EXPORT), and PNG output is left out: we write BMP files ourselves.

include(${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake)
mesavia_fetch_debian_source(zint "zint-*" ZINT_SOURCE_DIR)

set(ZINT_BACKEND "${ZINT_SOURCE_DIR}/backend")
set(zint_sources
    # common
    common.c library.c large.c reedsol.c gs1.c eci.c general_field.c
    # linear
    bc412.c code.c code128.c 2of5.c upcean.c telepen.c medical.c plessey.c rss.c
    # postal
    postal.c auspost.c imail.c mailmark.c
    # matrix and stacked
    code16k.c codablock.c dmatrix.c pdf417.c qr.c maxicode.c composite.c aztec.c code49.c
    code1.c gridmtx.c hanxin.c dotcode.c ultra.c
    # output
    vector.c ps.c svg.c emf.c bmp.c pcx.c gif.c png.c tif.c raster.c output.c)
list(TRANSFORM zint_sources PREPEND "${ZINT_BACKEND}/")

add_library(zint SHARED ${zint_sources})
target_compile_definitions(zint PRIVATE DLL_EXPORT NO_PNG)
# Stripped: the program carries these bytes as its stored copy of the library.
target_link_options(zint PRIVATE -static-libgcc -s)
set_target_properties(zint PROPERTIES
    PREFIX ""
    IMPORT_PREFIX ""
    OUTPUT_NAME zint
    C_STANDARD 99
    RUNTIME_OUTPUT_DIRECTORY "${MESAVIA_OUTPUT_DIR}"
    ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")

# Only the public header is visible to our code, not the library's internals.
set(ZINT_INCLUDE_DIR "${CMAKE_BINARY_DIR}/_deps/include")
file(COPY "${ZINT_BACKEND}/zint.h" DESTINATION "${ZINT_INCLUDE_DIR}")
target_include_directories(zint INTERFACE "${ZINT_INCLUDE_DIR}")
