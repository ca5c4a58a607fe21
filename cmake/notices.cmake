# The notices the package's binaries owe, one file a library in licencas/ of
# the build tree: each names the library, its version, where it is, its
# licence, and carries the texts, taken at configure time from the library's
# own sources or from the copyright file of the Debian package it comes from.
# UTF-8 with a byte order mark and CRLF line ends, as LEIAME.txt.
set(MESAVIA_NOTICES_DIR "${CMAKE_BINARY_DIR}/licencas")

# Sets <out_var> to the text of <file> from <first> to the end of <last>, with
# a C comment's leading " * " taken off its lines.
function(mesavia_text_between out_var file first last)
    file(READ "${file}" text)
    string(FIND "${text}" "${first}" begin)
    if(begin LESS 0)
        message(FATAL_ERROR "\"${first}\" not found in ${file}")
    endif()
    string(SUBSTRING "${text}" ${begin} -1 text)
    string(FIND "${text}" "${last}" end)
    if(end LESS 0)
        message(FATAL_ERROR "\"${last}\" not found in ${file} after \"${first}\"")
    endif()
    string(LENGTH "${last}" last_length)
    math(EXPR end "${end} + ${last_length}")
    string(SUBSTRING "${text}" 0 ${end} text)
    string(REGEX REPLACE "\n[ \t]*\\* ?" "\n" text "${text}")
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(mesavia_debian_version out_var package)
    execute_process(COMMAND dpkg-query -W -f=\${Version} ${package} OUTPUT_VARIABLE version
                    COMMAND_ERROR_IS_FATAL ANY)
    # The upstream version: no epoch, no Debian revision.
    string(REGEX REPLACE "^[0-9]+:|-[^-]+$" "" version "${version}")
    set(${out_var} "${version}" PARENT_SCOPE)
endfunction()

# Writes licencas/<name>.txt: the head lines, then each text.
function(mesavia_notice name head)
    string(ASCII 239 187 191 byte_order_mark)
    set(content "${byte_order_mark}${head}")
    foreach(text IN LISTS ARGN)
        string(APPEND content "\n\n----------------------------------------------------------------------\n\n"
               "${text}")
    endforeach()
    string(REGEX REPLACE "\r?\n" "\r\n" content "${content}\n")
    file(WRITE "${MESAVIA_NOTICES_DIR}/${name}.txt" "${content}")
endfunction()

# zint.dll (and mesavia.exe, which carries a copy to write into the system).
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+" zint_version "${ZINT_SOURCE_DIR}")
mesavia_text_between(zint_bsd "${ZINT_BACKEND}/library.c" "libzint - the open source barcode library"
                     "SUCH DAMAGE.")
mesavia_text_between(zint_nayuki "${ZINT_BACKEND}/qr.c" "Copyright (c) Project Nayuki"
                     "portions of the Software.")
mesavia_text_between(zint_hoehrmann "${ZINT_BACKEND}/common.c" "Copyright (c) 2008-2009 Bjoern Hoehrmann"
                     "of the Software.")
mesavia_notice(zint "zint ${zint_version}
Em zint.dll (e na cópia que mesavia.exe leva dentro de si).
Licença: BSD-3-Clause. Os codificadores de QR Code e de Grid Matrix levam
código de Project Nayuki, e o decodificador de UTF-8 código de Bjoern
Hoehrmann, ambos sob a licença MIT." "${zint_bsd}" "${zint_nayuki}" "${zint_hoehrmann}")

# zbar.dll.
string(REGEX MATCH "[0-9]+\\.[0-9]+\\.[0-9]+$" zbar_version "${ZBAR_SOURCE_DIR}")
file(READ "${ZBAR_SOURCE_DIR}/COPYING" zbar_copying)
file(READ "${ZBAR_SOURCE_DIR}/LICENSE.md" zbar_license)
mesavia_notice(zbar "zbar ${zbar_version}
Em zbar.dll.
Licença: LGPL-2.1 (GNU Lesser General Public License, versão 2.1 ou
posterior). O código-fonte de zbar.dll, com o que juntamos a ele e como
construí-lo, está na pasta fonte-zbar deste arquivo." "${zbar_copying}" "${zbar_license}")

# libharu, linked into mesavia-folha.exe.
file(STRINGS "${LIBHARU_SOURCE_DIR}/include/hpdf_version.h" libharu_version REGEX "HPDF_VERSION_TEXT")
string(REGEX MATCH "\"([^\"]+)\"" libharu_version "${libharu_version}")
mesavia_text_between(libharu_license "${LIBHARU_SOURCE_DIR}/README" "Copyright (C) 1999-2006 Takeshi Kanno"
                     "from any source distribution.")
mesavia_notice(libharu "libharu (Haru Free PDF Library) ${CMAKE_MATCH_1}
Em mesavia-folha.exe.
Licença: zlib/libpng." "${libharu_license}")

# zlib, linked into mesavia-folha.exe.
find_file(MESAVIA_ZLIB_HEADER zlib.h REQUIRED)
file(STRINGS "${MESAVIA_ZLIB_HEADER}" zlib_version REGEX "#define ZLIB_VERSION ")
string(REGEX MATCH "\"([^\"]+)\"" zlib_version "${zlib_version}")
mesavia_text_between(zlib_license "${MESAVIA_ZLIB_HEADER}" "Copyright (C) 1995" "madler@alumni.caltech.edu")
mesavia_notice(zlib "zlib ${CMAKE_MATCH_1}
Em mesavia-folha.exe.
Licença: zlib." "${zlib_license}")

# DejaVu Sans, copied whole into mesavia-folha.exe.
mesavia_debian_version(dejavu_version fonts-dejavu-core)
file(READ /usr/share/doc/fonts-dejavu-core/copyright dejavu_copyright)
mesavia_notice(dejavu-sans "DejaVu Sans ${dejavu_version} (a fonte das legendas)
Em mesavia-folha.exe, que leva o arquivo da fonte inteiro.
Licença: Bitstream Vera (as mudanças de DejaVu são de domínio público)." "${dejavu_copyright}")

# The mingw-w64 runtime, linked statically into every binary, and winpthreads.
mesavia_debian_version(mingw_version mingw-w64-i686-dev)
file(READ /usr/share/doc/mingw-w64-i686-dev/copyright mingw_copyright)
mesavia_notice(mingw-w64 "mingw-w64 ${mingw_version}: o runtime de mingw-w64 e winpthreads
O runtime em mesavia.exe, mesavia-folha.exe, zint.dll e zbar.dll; winpthreads
nos dois programas e em zbar.dll.
Licenças: o runtime, ZPL-2.1 (e as outras licenças dos seus arquivos, abaixo);
winpthreads, MIT e BSD-3-Clause (a seção mingw-w64-libraries/winpthreads)." "${mingw_copyright}")

# GCC's runtime (libgcc, libstdc++), under its runtime library exception.
mesavia_text_between(gcc_exception /usr/share/doc/gcc-mingw-w64-base/copyright
                     "The following runtime libraries are licensed"
                     "requirements of the license of GCC.")
mesavia_debian_version(gcc_version gcc-mingw-w64-i686-posix)
mesavia_notice(gcc "GCC ${gcc_version}: libgcc e libstdc++
libgcc em mesavia.exe, mesavia-folha.exe, zint.dll e zbar.dll; libstdc++ nos
dois programas.
Licença: GPL-3.0 ou posterior, com a GCC Runtime Library Exception 3.1, que
permite distribuir o que se compila com eles sob os termos que se queira." "${gcc_exception}")
