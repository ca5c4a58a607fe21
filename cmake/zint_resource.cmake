# The raw-data resource ZINT_DLL: the bytes of the zint.dll this build makes,
# which the program writes into the system folder when it is missing there.
#
# mesavia_embed_zint_dll(target) gives a program the resource; its resource
# object is rebuilt whenever zint.dll changes.

set(MESAVIA_ZINT_DLL_RC "${CMAKE_BINARY_DIR}/generated/zint_dll.rc")
file(GENERATE OUTPUT "${MESAVIA_ZINT_DLL_RC}" INPUT "${CMAKE_CURRENT_LIST_DIR}/../app/zint_dll.rc.in")

function(mesavia_embed_zint_dll target)
    target_sources(${target} PRIVATE "${MESAVIA_ZINT_DLL_RC}")
    # windres reports no dependency on the file it embeds.
    set_source_files_properties("${MESAVIA_ZINT_DLL_RC}" TARGET_DIRECTORY ${target}
                                PROPERTIES OBJECT_DEPENDS "${MESAVIA_OUTPUT_DIR}/zint.dll" GENERATED TRUE)
    add_dependencies(${target} zint)
endfunction()
