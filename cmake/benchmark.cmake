# Google Benchmark, built with the cross toolchain from Debian's source package
# (Debian ships the library for the host only).

set(BENCHMARK_SOURCE_DIR "${MESAVIA_DEPS_DIR}/benchmark/benchmark-1.7.1")

if(NOT EXISTS "${BENCHMARK_SOURCE_DIR}/CMakeLists.txt")
    message(STATUS "Fetching Google Benchmark's Debian source package")
    file(MAKE_DIRECTORY "${MESAVIA_DEPS_DIR}/benchmark")
    execute_process(
        COMMAND apt-get source benchmark
        WORKING_DIRECTORY "${MESAVIA_DEPS_DIR}/benchmark"
        RESULT_VARIABLE fetch_result
        OUTPUT_QUIET)
    if(NOT fetch_result EQUAL 0 OR NOT EXISTS "${BENCHMARK_SOURCE_DIR}/CMakeLists.txt")
        message(FATAL_ERROR "apt-get source benchmark did not give benchmark 1.7.1; "
                            "run scripts/setup.sh first, or configure with -DMESAVIA_BENCHMARKS=OFF")
    endif()
endif()

# Debian's patches take the version from GIT_VERSION, as its own build does.
set(GIT_VERSION 1.7.1)
set(BENCHMARK_ENABLE_TESTING OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_GTEST_TESTS OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_WERROR OFF CACHE BOOL "" FORCE)
set(BENCHMARK_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
# The library links shlwapi itself on Windows.
add_subdirectory("${BENCHMARK_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/_deps/benchmark-build" EXCLUDE_FROM_ALL)
