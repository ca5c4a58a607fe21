# System libraries that the programs load at their first call rather than as
# they start: the spooler's (winspool.drv), the common dialogs' (comdlg32.dll,
# which imports the spooler), the common controls' (comctl32.dll, for the
# progress bar) and GDI+ (the sheet's logo). Under Wine the spooler brings the
# printing system's libraries with it (CUPS, GnuTLS, Kerberos, Avahi): with
# the others, about 9 MB of the process's memory, which a run that prints
# nothing and opens no dialog or window never needs. Each is a delay-import
# library that dlltool makes from the import library's own list of functions;
# the runtime's delay-load helper loads the system library at the first call
# of one of them. The calls in the code stay as they are.
set(MESAVIA_DELAY_IMPORT_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/delay_import_library.cmake")

# mesavia::<library>: link it in place of <library>; `dll` is the system
# library's file name as the import library names it.
function(mesavia_add_delay_loaded_library library dll)
    find_library(MESAVIA_${library}_IMPORTS "${library}" REQUIRED)
    set(output "${CMAKE_BINARY_DIR}/delay-imports/lib${library}_delay.a")
    add_custom_command(
        OUTPUT "${output}"
        COMMAND "${CMAKE_COMMAND}" "-DNM=${CMAKE_NM}" "-DDLLTOOL=${CMAKE_DLLTOOL}"
                "-DIMPORTS=${MESAVIA_${library}_IMPORTS}" "-DDLL=${dll}" "-DOUTPUT=${output}"
                -P "${MESAVIA_DELAY_IMPORT_SCRIPT}"
        DEPENDS "${MESAVIA_${library}_IMPORTS}" "${MESAVIA_DELAY_IMPORT_SCRIPT}"
        VERBATIM)
    add_custom_target(mesavia_${library}_delay_imports DEPENDS "${output}")
    add_library(mesavia::${library} STATIC IMPORTED GLOBAL)
    set_target_properties(mesavia::${library} PROPERTIES IMPORTED_LOCATION "${output}")
    add_dependencies(mesavia::${library} mesavia_${library}_delay_imports)
endfunction()

mesavia_add_delay_loaded_library(winspool WINSPOOL.DRV)
mesavia_add_delay_loaded_library(comdlg32 COMDLG32.DLL)
mesavia_add_delay_loaded_library(gdiplus gdiplus.dll)
mesavia_add_delay_loaded_library(comctl32 COMCTL32.DLL)
# These headers declare their functions imported, which the linker then takes
# from the import table alone and never through the delay-load stubs.
set_target_properties(mesavia::comdlg32 PROPERTIES INTERFACE_COMPILE_DEFINITIONS "WINCOMMDLGAPI=")
set_target_properties(mesavia::comctl32 PROPERTIES INTERFACE_COMPILE_DEFINITIONS "WINCOMMCTRLAPI=")
