#!/bin/sh
# Checks the import table of the program file: zint.dll with its four calls,
# and otherwise only libraries that come with Windows.
set -eu
program="$1"
dump="$(i686-w64-mingw32-objdump -p "$program")"
dlls="$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort)"
allowed="comctl32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll shell32.dll user32.dll version.dll zint.dll"
status=0
for dll in $dlls; do
    case " $allowed " in
    *" $dll "*) ;;
    *) echo "unexpected import: $dll"; status=1 ;;
    esac
done
for call in ZBarcode_Create ZBarcode_Clear ZBarcode_Delete ZBarcode_Encode_and_Buffer; do
    printf '%s\n' "$dump" | grep -Eq "[[:space:]]$call\$" || { echo "missing import: $call"; status=1; }
done
[ "$status" -eq 0 ] && echo "imports: $(echo $dlls)"
exit "$status"
