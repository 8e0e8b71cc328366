#!/bin/sh
# Start-up to the first painted frame: discbrowser on the demo disc against an empty Qt Widgets
# window of the same size and place, side by side on one private Xvfb display; and, for
# reference, that window with the skin's scroll bar and a screen of text (bench/floorwindow),
# which no build of discbrowser's window can do without.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build, RUNS to 11. One warm-up run of each is not counted (it fills the
# file cache); then the programs take turns, so that a slow spell of the machine falls on
# all. Prints every run, then the median and the best of each and their ratios to minimal.
#
# STARTUP_VARIANTS="NAME=PROGRAM ..." adds builds of discbrowser to the turns, each on the same
# disc: how a start-up measure pays is the difference between discbrowser and a build without
# it, timed side by side.
set -u

BUILD=${1:-build}
RUNS=${2:-11}
DISCBROWSER="$BUILD/bin/discbrowser"
DISC="$BUILD/demo-disc"
MINIMAL="$BUILD/bench/minimalwindow"
FLOOR="$BUILD/bench/floorwindow"
FIRSTFRAME="$BUILD/bench/firstframe"

[ -d "$DISC/DB" ] || { echo "startup: no demo disc at $DISC" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "startup: Xvfb is missing (scripts/bootstrap.sh)" >&2; exit 1; }

NAME=startup
. "$(dirname "$0")/common.sh"
need_built "$DISCBROWSER" "$MINIMAL" "$FLOOR" "$FIRSTFRAME"
make_scratch
export QT_QPA_PLATFORM=xcb
start_xvfb

echo "startup: display $DISPLAY, $RUNS runs each, interleaved, after one warm-up run each"
measure warmup "$DISCBROWSER" "$DISC" >/dev/null
measure warmup "$MINIMAL" >/dev/null
measure warmup "$FLOOR" >/dev/null
variants=${STARTUP_VARIANTS:-}
for v in $variants; do
    [ -x "${v#*=}" ] || { echo "startup: no program ${v#*=} for variant ${v%%=*}" >&2; exit 1; }
    measure warmup "${v#*=}" "$DISC" >/dev/null
    : >"$tmp/variant-${v%%=*}"
done
: >"$tmp/discbrowser"
: >"$tmp/minimal"
: >"$tmp/floor"
i=1
while [ "$i" -le "$RUNS" ]; do
    d=$(measure discbrowser "$DISCBROWSER" "$DISC") || exit 1
    m=$(measure minimal "$MINIMAL") || exit 1
    f=$(measure floor "$FLOOR") || exit 1
    printf 'run %2d: discbrowser %7.1f ms   minimal %7.1f ms   floor %7.1f ms' "$i" "$d" "$m" "$f"
    for v in $variants; do
        ms=$(measure "variant-${v%%=*}" "${v#*=}" "$DISC") || exit 1
        printf '   %s %7.1f ms' "${v%%=*}" "$ms"
    done
    echo
    i=$((i + 1))
done

set -- $(median_best "$tmp/discbrowser") $(median_best "$tmp/minimal") $(median_best "$tmp/floor")
echo
printf '%-12s %10s %10s %12s %12s\n' "" median best "median/min" "best/min"
awk -v dm="$1" -v db="$2" -v mm="$3" -v mb="$4" -v fm="$5" -v fb="$6" 'BEGIN {
    printf "%-12s %7.1f ms %7.1f ms %12.2f %12.2f   (to floor: %.2f median, %.2f best; goal: at most 1.25)\n", "discbrowser", dm, db, dm / mm, db / mb, dm / fm, db / fb
    printf "%-12s %7.1f ms %7.1f ms\n", "minimal", mm, mb
    printf "%-12s %7.1f ms %7.1f ms %12.2f %12.2f   (empty window + skinned scroll bar + texts)\n", "floor", fm, fb, fm / mm, fb / mb }'
for v in $variants; do
    set -- $(median_best "$tmp/variant-${v%%=*}") $(median_best "$tmp/discbrowser")
    awk -v name="${v%%=*}" -v vm="$1" -v vb="$2" -v dm="$3" -v db="$4" 'BEGIN {
        printf "%-12s %7.1f ms %7.1f ms   what discbrowser saves over it: %+.1f ms median, %+.1f ms best\n", name, vm, vb, vm - dm, vb - db }'
done
