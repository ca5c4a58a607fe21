# The layers hold by the build: code that needs no window never includes a
# header of a window/ folder. The windowless libraries search first a folder
# of stand-ins, one under every window/ header's own path, each of which stops
# the compilation with the reason; the compiler's own lookup meets the
# stand-in however indirectly the header is reached.
file(GLOB mesavia_window_headers CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}"
     "${PROJECT_SOURCE_DIR}/*/window/*.h")
set(mesavia_windowless_stand_ins "${CMAKE_BINARY_DIR}/windowless")
foreach(header IN LISTS mesavia_window_headers)
    file(CONFIGURE OUTPUT "${mesavia_windowless_stand_ins}/${header}"
         CONTENT "#error \"${header} needs a window: code without one cannot include it\"\n")
endforeach()

function(mesavia_windowless)
    foreach(target IN LISTS ARGN)
        target_include_directories(${target} BEFORE PRIVATE "${mesavia_windowless_stand_ins}")
    endforeach()
endfunction()

mesavia_windowless(mesavia_core mesavia_folha)
if(TARGET mesavia_test_support)
    mesavia_windowless(mesavia_test_support)
endif()
# The tests of the windowless units that need no window either. (The batch's
# and the sheet's tests read the window's description or real boxes.)
if(BUILD_TESTING)
    mesavia_windowless(vcl_tests runtime_tests zint_tests provisioning_tests funcoes2_tests
                       atendimento_tests)
endif()

# The proof: a windowless file that includes a window's header does not build.
if(BUILD_TESTING)
    add_library(mesavia_windowless_probe OBJECT EXCLUDE_FROM_ALL tests/windowless_probe.cpp)
    target_link_libraries(mesavia_windowless_probe PRIVATE mesavia_options)
    mesavia_windowless(mesavia_windowless_probe)
    add_test(NAME windowless_layers
             COMMAND "${CMAKE_COMMAND}" --build "${CMAKE_BINARY_DIR}" --target
                     mesavia_windowless_probe)
    set_tests_properties(windowless_layers PROPERTIES
        PASS_REGULAR_EXPRESSION "vcl/window/Controls.h needs a window: code without one cannot include it")
endif()
