#!/bin/sh
# A slow and failing drive: discbrowser on a disc behind tests/support/slowfs (FUSE), whose every
# operation answers after DELAY_MS and whose item 10's preview hangs HANG_MS when read, then
# fails. bench/pictureprobe presses Down through XTest from item 1 to item 11 while moving the
# pointer over the preview, and times each press to the mark on the next slot on the screen;
# then closes the window while item 10's read still hangs, and times the close to the end of the
# process. Last, with no disc named, the start to the first window and to the folder question,
# beside a FUSE mount whose every operation takes HUNG_MS, against the same start without it.
#
#   bench/slowdisc.sh [BUILD_DIR] [DELAY_MS] [HANG_MS] [HUNG_MS] [RUNS]
#
# Defaults: build, 300, 20000, 20000, 3. Needs root for FUSE (/dev/fuse) and fusermount3.
# Prints every figure of every run, then the worst of each and the goals.
set -u

BUILD=${1:-build}
DELAY=${2:-300}
HANG=${3:-20000}
HUNG=${4:-20000}
RUNS=${5:-3}
NAME=slowdisc
. "$(dirname "$0")/picturecommon.sh"

SLOWFS="$BUILD/tests/slowfs"
[ -x "$SLOWFS" ] || { echo "$NAME: no $SLOWFS; build first" >&2; exit 1; }
command -v fusermount3 >/dev/null || { echo "$NAME: fusermount3 is missing (fuse3)" >&2; exit 1; }
command -v xdotool >/dev/null || { echo "$NAME: xdotool is missing" >&2; exit 1; }

# Every mount of the run, unmounted whatever happens.
mounts=""
unmount_all()
{
    for m in $mounts; do fusermount3 -u -z "$m" 2>/dev/null; done
}
trap 'unmount_all; cleanup' EXIT

# mount_slow SOURCE MOUNTPOINT ARGS...: slowfs in the background, until the mount is there.
mount_slow()
{
    src=$1 mnt=$2
    shift 2
    mkdir -p "$mnt"
    "$SLOWFS" "$@" "$src" "$mnt" >"$tmp/slowfs.log" 2>&1 &
    mounts="$mounts $mnt"
    tries=0
    until grep -q " $mnt fuse.slowfs " /proc/self/mounts; do
        tries=$((tries + 1))
        [ "$tries" -ge 100 ] && { cat "$tmp/slowfs.log"; echo "$NAME: slowfs did not mount" >&2; exit 1; }
        sleep 0.05
    done
}

start_xvfb
echo "$NAME: display $DISPLAY, every operation after $DELAY ms, item 10's preview hanging $HANG ms"

/usr/bin/python3 -c '
import json, sys
layout = json.load(open(sys.argv[1]))
w, c = layout["window"], layout["controls"]
for k in range(1, 26):
    s = c["Label%d" % k]
    print("%d,%d,%d,%d" % (w["x"] + s["windowX"], w["y"] + s["windowY"], 180, s["height"]))
close = c["Image5"]
print("close %d,%d,%d,%d" % (w["x"] + close["windowX"], w["y"] + close["windowY"], close["width"], close["height"]))
' "$LAYOUT" >"$tmp/places" || { echo "$NAME: cannot read $LAYOUT" >&2; exit 1; }
grep -v '^close' "$tmp/places" >"$tmp/slots"
CLOSE=$(sed -n 's/^close //p' "$tmp/places")

disc="$tmp/disc"
"$PICTUREDISC" "$disc" photos 12 292 217 >/dev/null || exit 1

: >"$tmp/all"
run=1
while [ "$run" -le "$RUNS" ]; do
    mnt="$tmp/mnt$run"
    mount_slow "$disc" "$mnt" --delay-ms "$DELAY" --hang Data/Java/Data/p010/pic1.jpg --hang-ms "$HANG"
    "$PICTUREPROBE" slowdisc --frame "$FRAME" --slots "$tmp/slots" --close "$CLOSE" --hang-slot 10 \
        -- "$DISCBROWSER" "$mnt" >"$tmp/out" || { cat "$tmp/out"; echo "$NAME: run $run failed" >&2; exit 1; }
    sed "s/^/run $run: /" "$tmp/out"
    cat "$tmp/out" >>"$tmp/all"
    fusermount3 -u -z "$mnt"
    run=$((run + 1))
done

# The start with no disc named, in a folder without a catalogue: the window that says it looks,
# and the question that follows when no volume holds a disc.
since() { echo "$(( ($(date +%s%N) - $1) / 1000000 ))"; }
start_without_disc()
{
    (cd "$tmp" && exec "$DISCBROWSER") >"$tmp/start.log" 2>&1 &
    pid=$!
    t0=$(date +%s%N)
    first="" question=""
    while [ -z "$question" ] && [ "$(since "$t0")" -lt 30000 ]; do
        [ -z "$first" ] && xdotool search --onlyvisible --name '^discbrowser$' >/dev/null 2>&1 &&
            first=$(since "$t0")
        xdotool search --onlyvisible --name 'Выберите папку диска' >/dev/null 2>&1 &&
            question=$(since "$t0")
        sleep 0.005
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    echo "$1 first_window ${first:--1} question ${question:--1}"
}
empty="$tmp/empty"
mkdir -p "$empty"
run=1
while [ "$run" -le "$RUNS" ]; do
    start_without_disc "START no_hung_mount" | tee -a "$tmp/all"
    mount_slow "$empty" "$tmp/hung$run" --delay-ms "$HUNG"
    start_without_disc "START hung_mount" | tee -a "$tmp/all"
    fusermount3 -u -z "$tmp/hung$run"
    run=$((run + 1))
done

worst() { awk -v k="$1" '$1 == k { v = $NF; if (v > w) w = v } END { printf "%.1f", w }' "$tmp/all"; }
echo
echo "first window on the slow disc: worst $(worst FIRST_WINDOW) ms (goal under 1000 ms)"
echo "list filled on the slow disc: worst $(worst LIST_FILLED) ms (as soon as the reads allow)"
echo "key to the mark on the next slot, the pointer moving over the preview: worst $(worst KEY) ms (goal under 50 ms)"
echo "the Down past the preview whose read hangs: worst $(worst HANG_KEY) ms (goal under 50 ms)"
echo "close to the end of the process while a read hangs: worst $(worst CLOSE) ms (goal under 1000 ms)"
awk '$1 == "START" { f[$2] = f[$2] " " $4; q[$2] = q[$2] " " $6 }
     END { for (k in f) printf "start, %s: first window%s ms; the question%s ms\n", k, f[k], q[k] }' "$tmp/all"
echo "goal: the first window (the disc's, or the question) under 1000 ms more beside a hung mount"
