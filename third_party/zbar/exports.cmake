# Writes zbar.dll's definition file (cmake -P): the functions and data of the
# compiled objects (-DOBJECTS, separated by "|") whose C names match the rule of the
# library's own build, ^(zbar|_zbar.*_error)_. The objects are i686 ones, whose
# C names carry one leading "_".
set(exports "")
string(REPLACE "|" ";" objects "${OBJECTS}")
foreach(object ${objects})
    execute_process(COMMAND "${NM}" --defined-only --extern-only "${object}"
                    OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
    string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
    foreach(line ${lines})
        if(line MATCHES "^[0-9a-fA-F]+ ([A-Za-z]) _((zbar|_zbar.*_error)_[A-Za-z0-9_]*)$")
            if(CMAKE_MATCH_1 STREQUAL "T")
                list(APPEND exports "    ${CMAKE_MATCH_2}")
            else()
                list(APPEND exports "    ${CMAKE_MATCH_2} DATA")
            endif()
        endif()
    endforeach()
endforeach()
list(SORT exports)
list(JOIN exports "\n" body)
file(WRITE "${OUTPUT}" "LIBRARY zbar.dll\nEXPORTS\n${body}\n")
