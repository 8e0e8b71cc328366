# What the picture benchmarks share (sourced by bench/keysteps.sh, bench/stalls.sh and
# bench/screenshotmemory.sh, after they set BUILD and NAME): the programs, a temporary folder
# in $tmp, a private Xvfb display, and the preview frame's place on the screen. DISCBROWSER, when
# set, names another browser to measure than the build's (the disc's, from its bundle, say).

# The runs happen on the disc's root, as the disc starts the program: every path absolute.
BUILD=$(realpath "$BUILD") || exit 1
DISCBROWSER=$(realpath "${DISCBROWSER:-$BUILD/bin/discbrowser}") || exit 1
PICTUREDISC="$BUILD/bench/picturedisc"
PICTUREPROBE="$BUILD/bench/pictureprobe"
LAYOUT="$BUILD/tools/layout.json"

[ -r "$LAYOUT" ] || { echo "$NAME: no window layout at $LAYOUT; build first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "$NAME: Xvfb is missing (scripts/bootstrap.sh)" >&2; exit 1; }

. "$(dirname "$0")/common.sh"
need_built "$DISCBROWSER" "$PICTUREDISC" "$PICTUREPROBE"
make_scratch
export QT_QPA_PLATFORM=xcb

# The preview frame on the screen, from the program's own layout table: FRAME=X,Y,W,H. There is
# no window manager, so the window lands where it asks to be.
FRAME=$(/usr/bin/python3 -c '
import json, sys
layout = json.load(open(sys.argv[1]))
w, c = layout["window"], layout["controls"]["ImageShot"]
print("%d,%d,%d,%d" % (w["x"] + c["windowX"], w["y"] + c["windowY"], c["width"], c["height"]))
' "$LAYOUT") || { echo "$NAME: cannot read $LAYOUT" >&2; exit 1; }


# stats FILE: the count, median and worst of the numbers in FILE, one a line.
stats()
{
    sort -g "$1" | awk '{ v[NR] = $1 }
        END { if (NR == 0) { print "0 0 0"; exit }
              m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%d %.1f %.1f\n", NR, m, v[NR] }'
}
