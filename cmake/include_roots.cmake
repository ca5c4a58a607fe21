# The layers, held by the compiler's own lookup: each library target's
# include root, in the build tree, holds links to its own folders' headers
# only (under their spelling from the source tree: "folha/Folha.h"), and it
# hands on only that root, so a target sees the headers of what it links and
# nothing else. Code without a window links no window layer: a window's
# header, however indirectly it is reached, is not found there.
set(MESAVIA_INCLUDE_ROOTS "${CMAKE_BINARY_DIR}/include")
# Made anew at each configuration: a header that moved or went leaves no link.
file(REMOVE_RECURSE "${MESAVIA_INCLUDE_ROOTS}")

# mesavia_target_headers(target header-or-glob...): the headers (of the
# calling folder; globs are re-read at each build) join target's root.
function(mesavia_target_headers target)
    set(root "${MESAVIA_INCLUDE_ROOTS}/${target}")
    list(TRANSFORM ARGN PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    file(GLOB headers CONFIGURE_DEPENDS ${ARGN})
    foreach(header IN LISTS headers)
        file(RELATIVE_PATH name "${PROJECT_SOURCE_DIR}" "${header}")
        get_filename_component(folder "${root}/${name}" DIRECTORY)
        file(MAKE_DIRECTORY "${folder}")
        file(CREATE_LINK "${header}" "${root}/${name}" SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC "${root}")
endfunction()
