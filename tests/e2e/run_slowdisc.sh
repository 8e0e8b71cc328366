#!/bin/sh
# The real program on a slow and failing drive: the demo disc behind tests/support/slowfs, whose
# every operation answers late and whose second item's preview hangs when read and then fails
# with an I/O error. The window shows while the catalogue is still being read, then lists it;
# keys move the mark while the hanging read goes on; the window closes, and the program ends,
# while it still goes on. The mount is the test's own, and is always unmounted.
#
#   run_slowdisc.sh DISCBROWSER DISCCHECK SLOWFS DISC XSHOT LAYOUT [OUT_DIR]
#
# Nothing here is timed to a goal (bench/slowdisc.sh does that): each wait is bounded well below
# the hanging read, so that a window waiting on it fails the test.
set -u

usage="usage: run_slowdisc.sh DISCBROWSER DISCCHECK SLOWFS DISC XSHOT LAYOUT [OUT_DIR]"
DISCBROWSER=${1:?$usage}
DISCCHECK=${2:?$usage}
SLOWFS=${3:?$usage}
DISC=${4:?$usage}
XSHOT=${5:?$usage}
LAYOUT=${6:?$usage}
OUT=${7:-.}
. "$(dirname "$0")/common.sh"

# The read hangs far longer than any wait below: a wait that passes did not wait on it.
DELAY_MS=150
HANG_MS=60000
TRIES=40 # 4 s for each wait

make_tmp slowdisc
command -v fusermount3 >/dev/null || die "fusermount3 is not installed (scripts/bootstrap.sh installs fuse3)"
[ -c /dev/fuse ] || die "no /dev/fuse: FUSE is needed for the slow drive"

mnt="$tmp/mnt"
mkdir -p "$mnt"
mounted=""
unmount() { [ -n "$mounted" ] && fusermount3 -u -z "$mnt" 2>/dev/null; mounted=""; }
trap 'unmount; cleanup' EXIT

# The preview of category 1's second item, as the catalogue loads (disccheck loads it as the
# browser does).
hang=$("$DISCCHECK" --json "$DISC" | /usr/bin/python3 -c '
import json, sys
items = json.load(sys.stdin)["categories"][0]["items"]
print("Data/Java/Data/%s/pic1.jpg" % items[1]["folder"])') || die "disccheck could not load the demo disc"
[ -f "$DISC/$hang" ] || die "no preview $hang on the demo disc"
"$SLOWFS" --delay-ms "$DELAY_MS" --hang "$hang" --hang-ms "$HANG_MS" "$DISC" "$mnt" \
    >"$tmp/slowfs.log" 2>&1 &
mounted=1
is_mounted() { grep -q " $mnt fuse.slowfs " /proc/self/mounts; }
wait_for "the slow drive to be mounted" is_mounted

start_xvfb
start_app "$tmp" "$DISCBROWSER" "$mnt"
wait_window
focus_main() { xdo windowfocus --sync "$win" || die "xdotool could not focus the window"; }
# The catalogue's eight files are read one after another, as one head reads them: on this
# drive some thirty answers, each late.
TRIES=120
expect "the list filled from the slow drive, its first title marked" slot_is_selected 1
TRIES=40
shot 01-slow-disc-listed
focus_main

# Down to each title in turn: the mark moves whatever the drive does, also past the item whose
# preview hangs.
k=2
while [ "$k" -le 4 ]; do
    xdo key Down || die "xdotool could not press Down"
    expect "title $k marked after Down, the drive slow" slot_is_selected "$k"
    k=$((k + 1))
done
xdo key Up Up || die "xdotool could not press Up"
expect "back on title 2, whose preview hangs" slot_is_selected 2
xdo key Down || die "xdotool could not press Down"
expect "title 3 marked while title 2's preview still hangs" slot_is_selected 3
xdo key Up || die "xdotool could not press Up"
expect "title 2 marked again" slot_is_selected 2
shot 02-preview-hanging

# Closed while the read hangs: the window goes, and the program ends, long before the read would.
close_app
# The read the program gave up by ending is given up by the drive too; the drive goes on
# answering others, as the next start would need it to.
drive_answers() { timeout "$STEP" ls "$mnt/DB" >/dev/null; }
check "the slow drive still answers once the program has ended" drive_answers
unmount
finish
