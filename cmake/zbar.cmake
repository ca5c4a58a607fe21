# zbar.dll, the decoder that reads every card back before the sheet is
# written, built from Debian's zbar source package (LGPL-2.1: it ships as a
# library of its own, beside the sheet program, which imports it by name).
#
# Only the image scanner and its QR Code reader are built, with what the
# library's own configuration selects for Windows without video, X, JPEG or
# image libraries. mingw has no iconv, which the reader needs to turn a code's
# text into UTF-8: ours, over the system's code pages, is linked in
# (folha/iconv). Only the library's public calls are exported, by the rule its
# own build applies.
include(${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake)
mesavia_fetch_debian_source(zbar "zbar-*" ZBAR_SOURCE_DIR)

set(zbar_sources
    # the library's core
    config.c error.c symbol.c image.c convert.c processor.c processor/lock.c refcnt.c window.c
    video.c img_scanner.c scanner.c decoder.c misc.c
    # QR Code
    decoder/qr_finder.c qrcode/qrdec.c qrcode/qrdectxt.c qrcode/rs.c qrcode/isaac.c
    qrcode/bch15_5.c qrcode/binarize.c qrcode/util.c
    # Windows without video
    processor/win.c window/win.c window/dib.c video/null.c)
list(TRANSFORM zbar_sources PREPEND "${ZBAR_SOURCE_DIR}/zbar/")

# The configuration header its own build would generate for this target: the
# version from the folder's name, QR Code alone among the symbologies.
set(ZBAR_CONFIG_DIR "${CMAKE_BINARY_DIR}/_deps/zbar-config")
set(zbar_config "/* Written by cmake/zbar.cmake. */\n")
string(REGEX MATCH "([0-9]+)\\.([0-9]+)\\.([0-9]+)$" zbar_version "${ZBAR_SOURCE_DIR}")
string(APPEND zbar_config
       "#define ZBAR_VERSION_MAJOR ${CMAKE_MATCH_1}\n"
       "#define ZBAR_VERSION_MINOR ${CMAKE_MATCH_2}\n"
       "#define ZBAR_VERSION_PATCH ${CMAKE_MATCH_3}\n")
foreach(symbology EAN DATABAR CODE128 CODE93 CODE39 CODABAR I25 PDF417 SQCODE)
    string(APPEND zbar_config "#define ENABLE_${symbology} 0\n")
endforeach()
string(APPEND zbar_config "#define ENABLE_QRCODE 1\n")
foreach(header ERRNO_H INTTYPES_H SYS_TIME_H UNISTD_H)
    string(APPEND zbar_config "#define HAVE_${header} 1\n")
endforeach()
file(CONFIGURE OUTPUT "${ZBAR_CONFIG_DIR}/config.h" CONTENT "${zbar_config}")

add_library(zbar_objects OBJECT ${zbar_sources})
target_include_directories(zbar_objects PRIVATE "${ZBAR_CONFIG_DIR}" "${ZBAR_SOURCE_DIR}/include"
                                                "${ZBAR_SOURCE_DIR}/zbar"
                                                "${PROJECT_SOURCE_DIR}/folha/iconv")
target_compile_definitions(zbar_objects PRIVATE NDEBUG)
# The library's own code is not ours to keep warning-free.
target_compile_options(zbar_objects PRIVATE -w)
set_target_properties(zbar_objects PROPERTIES C_STANDARD 99)

# Its build exports the C names that match ^(zbar|_zbar.*_error)_: the same
# names, read from the compiled objects, make the library's definition file.
set(zbar_def "${CMAKE_BINARY_DIR}/_deps/zbar-config/zbar.def")
add_custom_command(
    OUTPUT "${zbar_def}"
    COMMAND "${CMAKE_COMMAND}" -DNM=${CMAKE_NM} "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:zbar_objects>,|>"
            "-DOUTPUT=${zbar_def}" -P "${CMAKE_CURRENT_LIST_DIR}/zbar_exports.cmake"
    DEPENDS zbar_objects $<TARGET_OBJECTS:zbar_objects> "${CMAKE_CURRENT_LIST_DIR}/zbar_exports.cmake"
    VERBATIM)

add_library(zbar SHARED $<TARGET_OBJECTS:zbar_objects> "${zbar_def}")
target_link_libraries(zbar PRIVATE mesavia_iconv gdi32 user32 winmm)
# No MinGW runtime DLL either (the -posix compilers would import winpthread).
target_link_options(zbar PRIVATE -static -static-libgcc -s)
set_target_properties(zbar PROPERTIES
    PREFIX ""
    IMPORT_PREFIX ""
    OUTPUT_NAME zbar
    LINKER_LANGUAGE C
    RUNTIME_OUTPUT_DIRECTORY "${MESAVIA_OUTPUT_DIR}"
    ARCHIVE_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/lib")

# Our code sees the public header only (with the C++ classes it includes),
# as a system header: its inline code is the library's.
set(ZBAR_INCLUDE_DIR "${CMAKE_BINARY_DIR}/_deps/zbar-include")
file(COPY "${ZBAR_SOURCE_DIR}/include/zbar.h" DESTINATION "${ZBAR_INCLUDE_DIR}")
file(COPY "${ZBAR_SOURCE_DIR}/include/zbar" DESTINATION "${ZBAR_INCLUDE_DIR}"
     FILES_MATCHING PATTERN "*.h" PATTERN "QZBar*" EXCLUDE PATTERN "zbargtk.h" EXCLUDE)
target_include_directories(zbar SYSTEM INTERFACE "${ZBAR_INCLUDE_DIR}")
