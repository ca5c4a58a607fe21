# A program's image as Wine loads it cheaply. Wine maps a program's sections
# from its file only when they lie on whole pages in it; otherwise it reads
# every section into memory as the program starts, the debugging information
# of a build with it included (19 of the sheet program's 24 MB). So:
# - its sections lie on pages in the file (a file alignment of 4 KB, a few KB
#   more on disk), and only the pages the program touches come into memory:
#   most of the fonts it embeds never do;
# - its debugging information goes into a file of its own beside it,
#   <program>.debug, which gdb finds through the program's debug link; the
#   ZIP ships no .debug file.
function(mesavia_program_image target)
    target_link_options(${target} PRIVATE LINKER:--file-alignment,4096)
    set(program "$<TARGET_FILE_NAME:${target}>")
    add_custom_command(
        TARGET ${target} POST_BUILD
        COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "${program}" "${program}.debug"
        COMMAND "${CMAKE_OBJCOPY}" --strip-debug "--add-gnu-debuglink=${program}.debug" "${program}"
        WORKING_DIRECTORY "$<TARGET_FILE_DIR:${target}>"
        VERBATIM)
endfunction()
