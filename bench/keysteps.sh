#!/bin/sh
# Key press to the next preview on the screen: discbrowser on a disc of numbered photographs,
# Down pressed through the X server's own input (XTest) while browsing category 1 in order, each
# press timed to the moment the preview frame shows the next picture. Two discs: previews of
# 292 x 217 (drawn as they are) and of 4000 x 3000 photographs (decoded scaled to the frame).
# Then Down held for HOLD seconds at 30 repeats a second: does the selection keep up?
#
#   bench/keysteps.sh [BUILD_DIR] [STEPS] [HOLD]
#
# BUILD_DIR defaults to build, STEPS to 50, HOLD to 2. Three presses before the counted ones
# are not counted. Prints every press, then the median and the worst of each size, and the goal.
set -u

BUILD=${1:-build}
STEPS=${2:-50}
HOLD=${3:-2}
RATE=30
WARMUP=3
NAME=keysteps
. "$(dirname "$0")/picturecommon.sh"

HOLD_KEYS=$(awk -v h="$HOLD" -v r="$RATE" 'BEGIN { printf "%d", h * r + 0.5 }')
ITEMS=$((1 + WARMUP + STEPS + HOLD_KEYS))
[ "$ITEMS" -le 256 ] || { echo "$NAME: at most 256 pictures: fewer STEPS or a shorter HOLD" >&2; exit 1; }

start_xvfb
echo "$NAME: display $DISPLAY, $STEPS presses after $WARMUP, then Down held $HOLD s at $RATE a second"

summary=""
for size in 292x217 4000x3000; do
    w=${size%x*}
    h=${size#*x}
    disc="$tmp/disc-$size"
    echo "$NAME: making $ITEMS photographs of $size"
    "$PICTUREDISC" "$disc" photos "$ITEMS" "$w" "$h" || exit 1
    (cd "$disc" && "$PICTUREPROBE" steps --frame "$FRAME" --picture "$w,$h" --steps "$STEPS" \
        --warmup "$WARMUP" --hold "$HOLD" --rate "$RATE" -- "$DISCBROWSER" .) \
        >"$tmp/$size.out" || { echo "$NAME: the run on $size failed" >&2; exit 1; }
    awk '$1 == "STEP" { printf "%s step %3d: %7.2f ms\n", size, $2, $3 }' size="$size" "$tmp/$size.out"
    awk '$1 == "STEP" { print $3 }' "$tmp/$size.out" >"$tmp/$size.steps"
    awk '$1 == "HOLD_KEY" { print $3 }' "$tmp/$size.out" >"$tmp/$size.hold"
    set -- $(stats "$tmp/$size.steps")
    line=$(printf '%-10s %5d presses: median %7.1f ms, worst %7.1f ms' "$size" "$1" "$2" "$3")
    set -- $(stats "$tmp/$size.hold")
    hold=$(awk '$1 == "HOLD" { printf "%d pictures shown of %d, at most %d press(es) waiting as the next came, the last shown %.1f ms after its press", $5, $3, $7, $9 }' "$tmp/$size.out")
    summary="$summary$line
           held Down: $1 presses, each to its picture: median $2 ms, worst $3 ms; $hold
"
    rm -rf "$disc"
done

echo
printf '%s' "$summary"
echo "goal: at most 16 ms median and 33 ms worst for both sizes; held, no press waiting as the next comes"
