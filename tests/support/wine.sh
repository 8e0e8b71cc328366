#!/bin/sh
# wine.sh PROGRAM [ARGS...]: runs the Windows program PROGRAM under Wine, as the Windows build's
# tests do (CMake's cross-compiling emulator). The Wine prefix is the build's own
# ($DISCBROWSER_WINEPREFIX, else wineprefix beside PROGRAM's build folder), made on first use;
# Wine's messages are kept quiet and its background server ends with the last program that
# needs it. Exits with PROGRAM's status.
set -u
program=${1:?usage: wine.sh PROGRAM [ARGS...]}
prefix=${DISCBROWSER_WINEPREFIX:-$(cd "$(dirname "$program")/.." && pwd)/wineprefix}
for tool in wine wineboot wineserver; do
    command -v $tool >/dev/null || {
        echo "wine.sh: $tool is missing (scripts/bootstrap.sh installs wine)" >&2
        exit 127
    }
done
# Wine names Linux's files in the character set of the C library's locale: a locale this system
# lacks (a test's LC_ALL=ru_RU.UTF-8 where only C.UTF-8 is installed) leaves it ASCII, and every
# Cyrillic file name unreadable to the program. Then Wine gets C.UTF-8 for its character set,
# and the locale named stays the program's order of text (LC_COLLATE, which it reads as it
# reads LC_ALL).
if [ -n "${LC_ALL:-}" ] && LC_ALL="$LC_ALL" locale 2>&1 >/dev/null | grep -q .; then
    export LC_COLLATE="$LC_ALL" LC_CTYPE=C.UTF-8
    unset LC_ALL
fi
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEARCH=win64
# No desktop integration (menus, file associations) and no Mono or Gecko to offer.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=;mshtml="
if [ ! -f "$prefix/.made" ]; then
    mkdir -p "$(dirname "$prefix")"
    # Tests run side by side: one makes the prefix, the others wait for it.
    exec 8>"$prefix.lock"
    flock 8
    if [ ! -f "$prefix/.made" ]; then
        rm -rf "$prefix"
        wineboot -i >/dev/null 2>&1 && wineserver -w && touch "$prefix/.made" || {
            echo "wine.sh: could not make the Wine prefix $prefix" >&2
            exit 127
        }
    fi
    exec 8>&-
fi
exec wine "$@"
