# Google Benchmark, built with the cross toolchain from Debian's source package
# (Debian ships the library for the host only).
include(${CMAKE_CURRENT_LIST_DIR}/debian_source.cmake)
mesavia_fetch_debian_source(benchmark "benchmark-*" BENCHMARK_SOURCE_DIR)

# A tree with Debian's patches applied takes the version from GIT_VERSION; the
# upstream tarball asks git, finds no tag and takes its project()'s.
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+$" GIT_VERSION "${BENCHMARK_SOURCE_DIR}")
set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
# Its feature checks cannot run the programs they build when cross-compiling,
# and warn so: the answers for this toolchain (std::regex and a steady clock,
# no POSIX regex) are given instead.
set(HAVE_STD_REGEX 1)
set(HAVE_STEADY_CLOCK 1)
foreach(feature GNU_POSIX_REGEX POSIX_REGEX)
    set(COMPILE_HAVE_${feature} FALSE)
    set(RUN_HAVE_${feature} 1)
endforeach()
# The library links shlwapi itself on Windows.
add_subdirectory("${BENCHMARK_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/_deps/benchmark-build" EXCLUDE_FROM_ALL)
