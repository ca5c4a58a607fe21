# Writes a delay-import library (OUTPUT) of every function that an import
# library (IMPORTS) holds for the system library DLL.
# Usage: cmake -DNM=... -DDLLTOOL=... -DIMPORTS=... -DDLL=... -DOUTPUT=... -P delay_import_library.cmake
execute_process(COMMAND "${NM}" "${IMPORTS}" OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
# "00000000 I __imp__EnumPrintersW@28": the function's name as the linker
# knows it, with its stack size.
string(REGEX MATCHALL " I __imp__[^\n]+" imports "${symbols}")
list(TRANSFORM imports REPLACE " I __imp__" "")
list(REMOVE_DUPLICATES imports)
list(JOIN imports "\n" exports)
get_filename_component(folder "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${folder}")
file(WRITE "${OUTPUT}.def" "LIBRARY \"${DLL}\"\nEXPORTS\n${exports}\n")
# --kill-at: the system library exports the names without their stack size.
execute_process(COMMAND "${DLLTOOL}" --input-def "${OUTPUT}.def" --dllname "${DLL}" --kill-at
                        --output-delaylib "${OUTPUT}" COMMAND_ERROR_IS_FATAL ANY)
