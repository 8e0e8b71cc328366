#!/bin/sh
# The Windows programs under Wine: the browser's first painted frame on the demo disc against an
# empty window of the same size and place built the same way (static Qt for Windows,
# MinGW-w64), taking turns on one private Xvfb display with Wine's server kept running, so that
# each start is the program's own; then the size of each .exe and the DLLs each imports.
#
#   bench/winstart.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build (the Windows programs in BUILD_DIR/windows, made by its
# disc-bundle or windows target), RUNS to 11. Goal: the browser's median at most 1.25 times
# the empty window's.
set -u

BUILD=${1:-build}
RUNS=${2:-11}
NAME=winstart
WINDOWS="$BUILD/windows"
BROWSER="$WINDOWS/bin/discbrowser.exe"
DISCCHECK="$WINDOWS/bin/disccheck.exe"
MINIMAL="$WINDOWS/bench/minimalwindow.exe"
FIRSTFRAME="$BUILD/bench/firstframe"
DISC="$BUILD/demo-disc"
WINE="$(cd "$(dirname "$0")/.." && pwd)/tests/support/wine.sh"

[ -d "$DISC/DB" ] || { echo "$NAME: no demo disc at $DISC" >&2; exit 1; }

. "$(dirname "$0")/common.sh"
need_built "$BROWSER" "$DISCCHECK" "$MINIMAL" "$FIRSTFRAME"
on_exit() { [ -n "$tmp" ] && WINEPREFIX="$tmp/wineprefix" wineserver -k 2>/dev/null; }
make_scratch
start_xvfb
export DISCBROWSER_WINEPREFIX="$tmp/wineprefix"
FIRSTFRAME=$(readlink -f "$FIRSTFRAME")
BROWSER=$(readlink -f "$BROWSER")
MINIMAL=$(readlink -f "$MINIMAL")
DISCCHECK=$(readlink -f "$DISCCHECK")

# The prefix made, and Wine's server kept running for the whole bench: a desktop's Windows is
# up before any program starts.
sh "$WINE" cmd /c exit >/dev/null 2>&1
WINEPREFIX="$DISCBROWSER_WINEPREFIX" wineserver -p

# Wine's starts are slower than a native program's.
FIRSTFRAME_TIMEOUT_MS=30000

echo "$NAME: display $DISPLAY, $RUNS runs each, interleaved, after one warm-up run each"
cd "$DISC" || exit 1
measure warmup sh "$WINE" "$BROWSER" >/dev/null
measure warmup sh "$WINE" "$MINIMAL" >/dev/null
: >"$tmp/browser"
: >"$tmp/minimal"
i=1
while [ "$i" -le "$RUNS" ]; do
    b=$(measure browser sh "$WINE" "$BROWSER") || exit 1
    m=$(measure minimal sh "$WINE" "$MINIMAL") || exit 1
    printf 'run %2d: discbrowser.exe %7.1f ms   minimalwindow.exe %7.1f ms\n' "$i" "$b" "$m"
    i=$((i + 1))
done

set -- $(median_best "$tmp/browser") $(median_best "$tmp/minimal")
echo
awk -v bm="$1" -v bb="$2" -v mm="$3" -v mb="$4" 'BEGIN {
    printf "discbrowser.exe    median %7.1f ms  best %7.1f ms   %.2f and %.2f times the empty window (goal: at most 1.25)\n", bm, bb, bm / mm, bb / mb
    printf "minimalwindow.exe  median %7.1f ms  best %7.1f ms\n", mm, mb }'

echo
for exe in "$BROWSER" "$DISCCHECK" "$MINIMAL"; do
    stripped="$tmp/$(basename "$exe")"
    x86_64-w64-mingw32-strip --strip-all -o "$stripped" "$exe"
    size=$(wc -c <"$stripped")
    printf '%s: %d bytes (%.1f MiB) as the disc carries it; imports %s\n' "$(basename "$exe")" \
        "$size" "$(echo "$size / 1048576" | bc -l)" \
        "$(x86_64-w64-mingw32-objdump -p "$exe" | awk '/DLL Name:/ { print $3 }' | sort | tr '\n' ' ')"
done
