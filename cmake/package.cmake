# The ZIP for Windows users: `cmake --build build --target package` (CPack)
# writes build/mesavia-<version>-win32.zip. The program needs zint.dll beside
# it and writes its images beside itself, the sheet program needs zbar.dll
# beside it, so everything sits in one folder.
#
# What the ZIP holds is listed here, one line each; another program joins it
# with one more install(TARGETS ...) line.

install(TARGETS mesavia mesavia-folha RUNTIME DESTINATION .)
install(PROGRAMS "$<TARGET_FILE:zint>" "$<TARGET_FILE:zbar>" DESTINATION .)
# The notices every binary owes (cmake/notices.cmake), one file a library.
include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)
install(DIRECTORY "${MESAVIA_NOTICES_DIR}/" DESTINATION licencas)
# zbar.dll is LGPL-2.1: its corresponding source goes with it, the upstream
# tarball as fetched, our recipe and pieces, and what the build wrote from them.
file(GLOB zbar_tarball "${MESAVIA_DEPS_DIR}/zbar/zbar_*.orig.tar.*")
get_target_property(zbar_written_files zbar ZBAR_WRITTEN_FILES)
install(FILES ${zbar_tarball} ${zbar_written_files} DESTINATION fonte-zbar)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/third_party/zbar/" DESTINATION fonte-zbar
        PATTERN "*_test.cpp" EXCLUDE)
install(FILES "${PROJECT_SOURCE_DIR}/package/LEIAME.txt" DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME mesavia)
# The product's short version, as the captions give it.
set(CPACK_PACKAGE_VERSION "${MESAVIA_SHORT_VERSION}")
set(CPACK_SYSTEM_NAME win32)
set(MESAVIA_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION}-${CPACK_SYSTEM_NAME}")
set(CPACK_PACKAGE_FILE_NAME "${MESAVIA_PACKAGE_FILE_NAME}")
# Unpacked, the files stand in one folder of that name.
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
# Users get the program without its debugging information.
set(CPACK_STRIP_FILES ON)
include(CPack)
