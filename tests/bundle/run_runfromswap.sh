#!/bin/sh
# The Windows programs the disc carries are copied whole into memory before they run: their
# headers, as binutils' objdump reads them, carry both marks that ask Windows to (from
# removable media and from the network).
#
#   run_runfromswap.sh PROGRAM...
set -u
[ $# -gt 0 ] || { echo "usage: run_runfromswap.sh PROGRAM..." >&2; exit 2; }
failures=0
for program in "$@"; do
    header=$(x86_64-w64-mingw32-objdump -p "$program" 2>&1) || {
        echo "FAIL: $program: objdump cannot read it: $header" >&2
        failures=$((failures + 1))
        continue
    }
    for mark in "copy to swap file if on removable media" "copy to swap file if on network media"; do
        if printf '%s\n' "$header" | grep -q "^[[:space:]]*$mark\$"; then
            echo "ok: $program: $mark"
        else
            echo "FAIL: $program: no '$mark' in its header:" >&2
            printf '%s\n' "$header" | sed -n '/^Characteristics/,/^$/p' >&2
            failures=$((failures + 1))
        fi
    done
done
[ "$failures" -eq 0 ]
