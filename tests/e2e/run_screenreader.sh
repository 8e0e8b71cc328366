#!/bin/sh
# End-to-end test of what a screen reader meets: the real discbrowser on the demo disc, read
# through AT-SPI (python3-pyatspi) while xdotool presses its keys. Runs inside
# tests/support/accessibility-bus.sh, which gives it a display and the accessibility bus. Debian's
# own python3 runs the reader: its packages hold pyatspi, whatever python3 comes first on PATH.
#
#   run_screenreader.sh DISCBROWSER DISCCHECK DISC XSHOT LAYOUT [OUT_DIR]
set -u

usage="usage: run_screenreader.sh DISCBROWSER DISCCHECK DISC XSHOT LAYOUT [OUT_DIR]"
DISCBROWSER=${1:?$usage}
DISCCHECK=${2:?$usage}
DISC=${3:?$usage}
XSHOT=${4:?$usage}
LAYOUT=${5:?$usage}
OUT=${6:-.}
. "$(dirname "$0")/common.sh"

[ -n "${DISPLAY:-}" ] || die "no display: run this inside tests/support/accessibility-bus.sh"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || die "python3-pyatspi is missing (scripts/bootstrap.sh)"
make_tmp screenreader
"$DISCCHECK" --json "$DISC" >"$tmp/expected.json" || die "disccheck --json failed on $DISC"

start_app "$DISC" "$DISCBROWSER"
wait_window
xdo windowfocus --sync "$win" || die "xdotool could not focus the window"
expect "the first title is selected" slot_is_selected 1

if timeout 60 /usr/bin/python3 "$(dirname "$0")/screenreader.py" "$tmp/expected.json" "$app_pid"; then
    echo "e2e: ok: what a screen reader reads"
else
    shot screenreader
    failures=$((failures + 1))
fi
close_app
finish
