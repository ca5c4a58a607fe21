# GoogleTest from Debian's sources, built with the cross toolchain.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest "${CMAKE_BINARY_DIR}/_deps/googletest" EXCLUDE_FROM_ALL)

set(MESAVIA_HOST_PYTHON /usr/bin/python3)

# One test program per module: each Wine start costs a second or two, so a
# program runs all of its cases in one start.
function(mesavia_add_test_program name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE mesavia_core mesavia_test_support GTest::gmock GTest::gtest_main)
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    add_dependencies(${name} zint)
endfunction()

# A folder's test files join a test program made elsewhere (one that bundles
# several folders' tests into one Wine start).
function(mesavia_add_tests name)
    target_sources(${name} PRIVATE ${ARGN})
endfunction()

# Images that a test program leaves in DIR, listed in DIR/expected.tsv, are read
# back on the host by a real decoder once that program has passed. DIR is a
# host folder; the program, running under Wine, gets it in Windows form (Wine's
# drive Z: is the host's root).
function(mesavia_add_decoder_check test_name image_dir)
    file(MAKE_DIRECTORY "${image_dir}")
    string(REPLACE "/" "\\" windows_dir "Z:${image_dir}")
    add_test(NAME ${test_name}_decoded
             COMMAND ${MESAVIA_HOST_PYTHON} "${PROJECT_SOURCE_DIR}/tests/decode_images.py"
                     "${image_dir}")
    set_tests_properties(${test_name} PROPERTIES FIXTURES_SETUP ${test_name}_images
                                                 ENVIRONMENT "MESAVIA_DECODE_DIR=${windows_dir}")
    set_tests_properties(${test_name}_decoded PROPERTIES FIXTURES_REQUIRED ${test_name}_images)
endfunction()
