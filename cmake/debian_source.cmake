# Fetches a Debian source package's upstream tarball into MESAVIA_DEPS_DIR/<package>
# at configure time and unpacks it; sets <out_var> to the unpacked folder, whose
# name matches <folder_glob>. Every source package of the build comes this way.
#
# Only the upstream tarball is taken (apt-get source --tar-only): the packaging
# part is not needed to build the library and its unpacking can fail. When the
# newest version's tarball cannot be fetched (a security update whose tarball
# lies in another pool), the versions the archive lists are tried in turn.
# A folder fetched before is used as it is.
function(mesavia_fetch_debian_source package folder_glob out_var)
    set(deps_dir "${MESAVIA_DEPS_DIR}/${package}")
    file(GLOB found LIST_DIRECTORIES true "${deps_dir}/${folder_glob}")
    list(FILTER found EXCLUDE REGEX "\\.(tar|dsc|xz|gz|bz2)$")
    if(NOT found)
        message(STATUS "Fetching ${package}'s Debian source package")
        file(MAKE_DIRECTORY "${deps_dir}")
        execute_process(COMMAND apt-cache showsrc ${package} OUTPUT_VARIABLE showsrc ERROR_QUIET)
        string(REGEX MATCHALL "\nVersion: [^\n]+" versions "\n${showsrc}")
        list(TRANSFORM versions REPLACE "\nVersion: " "=")
        set(fetched FALSE)
        foreach(version "" ${versions})
            execute_process(
                COMMAND apt-get source --tar-only ${package}${version}
                WORKING_DIRECTORY "${deps_dir}"
                RESULT_VARIABLE fetch_result
                OUTPUT_QUIET ERROR_QUIET)
            if(fetch_result EQUAL 0)
                set(fetched TRUE)
                break()
            endif()
        endforeach()
        file(GLOB tarballs "${deps_dir}/*.orig.tar.*")
        if(NOT fetched OR NOT tarballs)
            message(FATAL_ERROR "apt-get source --tar-only ${package} failed; "
                                "run scripts/setup.sh first")
        endif()
        foreach(tarball ${tarballs})
            file(ARCHIVE_EXTRACT INPUT "${tarball}" DESTINATION "${deps_dir}")
        endforeach()
        file(GLOB found LIST_DIRECTORIES true "${deps_dir}/${folder_glob}")
        list(FILTER found EXCLUDE REGEX "\\.(tar|dsc|xz|gz|bz2)$")
    endif()
    if(NOT found)
        message(FATAL_ERROR "${package}'s sources not found under ${deps_dir}")
    endif()
    list(GET found 0 first)
    set(${out_var} "${first}" PARENT_SCOPE)
endfunction()
