#!/bin/sh
# Resident memory after opening and closing the screenshot window many times on a 4000 x 3000
# photograph, against after once: discbrowser on a disc of one such item (its preview and its
# full-size picture), driven through XTest by bench/pictureprobe: a click on the preview, the
# screenshot window's picture loaded, Escape, the focus back on the main window, whose activation
# then runs as under a window manager. VmRSS is read from /proc/PID/status.
#
#   bench/screenshotmemory.sh [BUILD_DIR] [TIMES]
#
# BUILD_DIR defaults to build, TIMES to 100. Prints VmRSS before, after the first time and after
# every tenth, with the peak so far (VmHWM: it shows that the full-size picture, 46 MiB decoded,
# was really loaded), the growth from the first time to the last, and the goal.
set -u

BUILD=${1:-build}
TIMES=${2:-100}
NAME=screenshotmemory
. "$(dirname "$0")/picturecommon.sh"

disc="$tmp/disc"
"$PICTUREDISC" "$disc" photos 1 4000 3000 --full || exit 1
start_xvfb
echo "$NAME: display $DISPLAY, the screenshot window opened and closed $TIMES times on 4000 x 3000"
start=$(date +%s)
(cd "$disc" && "$PICTUREPROBE" screenshots --frame "$FRAME" --times "$TIMES" -- \
    "$DISCBROWSER" .) >"$tmp/out" ||
    { cat "$tmp/out"; echo "$NAME: the run failed" >&2; exit 1; }
end=$(date +%s)
awk '$1 == "RSS" { printf "VmRSS after %3d: %7.1f MiB   (peak so far %7.1f MiB)\n", $3, $4 / 1024, $5 / 1024 }' "$tmp/out"
awk -v times="$TIMES" -v s="$((end - start))" '$1 == "RSS" { rss[$3] = $4 }
    END { printf "\ngrowth from after 1 to after %d: %+.1f MiB (%d s in all)\n", times, (rss[times] - rss[1]) / 1024, s }' "$tmp/out"
echo "goal: within 10 MiB"
