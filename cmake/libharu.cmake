# libharu (libhpdf), the PDF writer of the sheet program, built static from
# Debian's libharu source package over zlib; PNG images are left out (the
# sheet draws its symbols as vector squares).
include(${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake)
mesavia_fetch_debian_source(libharu "libharu-*" LIBHARU_SOURCE_DIR)

file(GLOB libharu_sources "${LIBHARU_SOURCE_DIR}/src/hpdf_*.c")

# The configuration header its own build would generate: zlib present, no
# libpng, standard C headers.
set(LIBHPDF_HAVE_LIBZ 1)
set(LIBHPDF_HAVE_NOPNGLIB 1)
set(HPDF_NOPNGLIB 1)
set(LIBHPDF_STDC_HEADERS 1)
foreach(header STDINT_H STDLIB_H STRING_H MEMORY_H INTTYPES_H SYS_STAT_H SYS_TYPES_H)
    set(LIBHPDF_HAVE_${header} 1)
endforeach()
set(LIBHARU_CONFIG_DIR "${CMAKE_BINARY_DIR}/_deps/libharu-config")
configure_file("${LIBHARU_SOURCE_DIR}/include/hpdf_config.h.cmake"
               "${LIBHARU_CONFIG_DIR}/hpdf_config.h")

add_library(hpdf STATIC ${libharu_sources})
target_include_directories(hpdf SYSTEM PUBLIC "${LIBHARU_SOURCE_DIR}/include" "${LIBHARU_CONFIG_DIR}")
target_compile_options(hpdf PRIVATE -w)
target_link_libraries(hpdf PUBLIC mesavia_zlib)
set_target_properties(hpdf PROPERTIES C_STANDARD 99 ARCHIVE_OUTPUT_DIRECTORY
                                                      "${CMAKE_BINARY_DIR}/lib")
