#!/bin/sh
# The user-interface thread's longest stall while stepping through expensive and broken
# pictures: discbrowser on a disc whose category 1 has, after one photograph, the progressive
# picture of 694 scans that the build makes (tests/support/makescanbomb.cpp) and the 277 files
# of the jpeg-bugs corpus (../shared/corpora beside the checkout, see its README) as the
# previews of consecutive items. Down is pressed through XTest from the first item
# to the last while bench/pictureprobe asks the window every PING_MS ms a question only its event
# loop answers (_NET_WM_PING); the longest wait for an answer is the longest stall. Error boxes
# are closed with Escape as they come up, and their time is counted apart.
#
#   bench/stalls.sh [BUILD_DIR] [CORPORA] [PING_MS]
#
# BUILD_DIR defaults to build, CORPORA to the project's shared folder beside the checkout
# (../shared/corpora from the top of the source tree), PING_MS to 2. Prints every
# press (the time to settle, the box's time, the longest wait for an answer, the file), the
# ten worst, the median and worst over the presses, and the goal.
set -u

BUILD=${1:-build}
CORPORA=${2:-$(cd "$(dirname "$0")/.." && pwd)/../shared/corpora}
PING_MS=${3:-2}
NAME=stalls
. "$(dirname "$0")/picturecommon.sh"

SCAN_BOMB="$BUILD/test-pictures/progressive-694-scans.jpg"
[ -r "$SCAN_BOMB" ] || { echo "$NAME: no $SCAN_BOMB; build first (cmake --build $BUILD)" >&2; exit 1; }
[ -d "$CORPORA/jpeg-bugs" ] || { echo "$NAME: no jpeg-bugs corpus at $CORPORA" >&2; exit 1; }

disc="$tmp/disc"
# In the order of the names, as the C locale sorts them, so that a run is like the last.
LC_ALL=C ls "$CORPORA/jpeg-bugs" | sed "s|^|$CORPORA/jpeg-bugs/|" >"$tmp/files"
n=$(wc -l <"$tmp/files")
# shellcheck disable=SC2046
"$PICTUREDISC" "$disc" files 292 217 "$SCAN_BOMB" \
    $(cat "$tmp/files") || exit 1
items=$((n + 2))

start_xvfb
echo "$NAME: display $DISPLAY, $items items: a photograph, the progressive picture, $n jpeg-bugs files"
(cd "$disc" && "$PICTUREPROBE" stalls --items "$items" --names "$disc/pictures.txt" \
    --ping-ms "$PING_MS" -- "$DISCBROWSER" .) >"$tmp/out" ||
    { cat "$tmp/out"; echo "$NAME: the run failed" >&2; exit 1; }

awk '$1 == "STEP" { printf "step %3d: settled %9.2f ms, box %7.1f ms, longest answer %9.2f ms  %s\n", $2, $3, $4, $5, $7 }' "$tmp/out"
echo
echo "the ten longest waits for an answer:"
awk '$1 == "STEP" { printf "%9.2f ms  step %3d  %s\n", $5, $2, $7 }' "$tmp/out" | sort -g -r | head -n 10
awk '$1 == "STEP" { print $5 }' "$tmp/out" >"$tmp/stall"
awk '$1 == "STEP" && $6 == 0 { print $3 }' "$tmp/out" >"$tmp/settle"
awk '$1 == "STEP" && $6 > 0 { print $4 }' "$tmp/out" >"$tmp/box"
echo
set -- $(stats "$tmp/stall")
printf 'longest wait per press: %d presses, median %.1f ms, worst %.1f ms\n' "$1" "$2" "$3"
set -- $(stats "$tmp/settle")
printf 'press to settled, no box: %d presses, median %.1f ms, worst %.1f ms\n' "$1" "$2" "$3"
set -- $(stats "$tmp/box")
printf 'error boxes: %d, up for median %.1f ms, worst %.1f ms (closed with Escape; not stalls)\n' "$1" "$2" "$3"
awk '$1 == "WORST_STALL" { printf "longest stall of the run: %.1f ms\n", $2 }' "$tmp/out"
echo "goal: the longest stall under 50 ms"
