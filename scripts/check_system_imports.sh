#!/bin/sh
# Checks that a program or library file imports only libraries that come with
# Windows and the libraries named after it (the sheet program: zbar.dll and
# zint.dll).
# Usage: check_system_imports.sh FILE [LIBRARY.dll ...]
set -eu
program="$1"
shift
dump="$(i686-w64-mingw32-objdump -p "$program")"
dlls="$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)"
[ -n "$dlls" ] || { echo "no imports read from $program"; exit 1; }
allowed="comdlg32.dll gdi32.dll gdiplus.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll $(echo "$@" | tr 'A-Z' 'a-z')"
status=0
for dll in $dlls; do
    case " $allowed " in
    *" $dll "*) ;;
    *) echo "unexpected import: $dll"; status=1 ;;
    esac
done
[ "$status" -eq 0 ] && echo "imports: $(echo $dlls)"
exit "$status"
