# A program's debugging information in a file of its own beside it,
# <program>.debug, which gdb finds through the program's debug link. Wine
# reads every section of a program's image into memory as it starts (the
# sections are not aligned to pages, so it cannot map them), and the DWARF of
# a build with debugging information is most of the image: 19 of the sheet
# program's 24 MB. So the program that runs carries none of it, in the build
# as in the ZIP (which ships no .debug file).
function(mesavia_separate_debug_info target)
    set(program "$<TARGET_FILE_NAME:${target}>")
    add_custom_command(
        TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "${program}" "${program}.debug"
        COMMAND "${CMAKE_OBJCOPY}" --strip-debug "--add-gnu-debuglink=${program}.debug" "${program}"
        WORKING_DIRECTORY "$<TARGET_FILE_DIR:${target}>"
        VERBATIM)
endfunction()
