#!/bin/sh
# The disc on Windows, under Wine: mkdisc's image of the demo disc, unpacked as a drive shows
# it; the program its autorun.inf names (open=), started as AutoPlay starts it, with the disc's
# root as the working folder; its window, 800 by 600 where it asks to be, with the demo
# catalogue's first title marked and a preview drawn; a key that moves the mark; Enter on an
# item, which opens the item's folder through the shell (Wine's explorer); and the close spot,
# which ends it.
#
#   run_windows.sh MKDISC DEMO_DISC WINDOWS_BUILD XSHOT LAYOUT [OUT_DIR]
set -u

usage="usage: run_windows.sh MKDISC DEMO_DISC WINDOWS_BUILD XSHOT LAYOUT [OUT_DIR]"
MKDISC=${1:?$usage}
DISC=${2:?$usage}
WINDOWS_BUILD=${3:?$usage}
XSHOT=${4:?$usage}
LAYOUT=${5:?$usage}
OUT=${6:-.}
. "$(dirname "$0")/common.sh"
WINE="$(cd "$(dirname "$0")/../support" && pwd)/wine.sh"

make_tmp windows
command -v xorriso >/dev/null || die "xorriso is not installed (scripts/bootstrap.sh installs it)"
image="$tmp/demo.iso"
"$MKDISC" --label DEMO_DISC "$DISC" "$image" >"$tmp/mkdisc.log" 2>&1 || {
    cat "$tmp/mkdisc.log" >&2
    die "mkdisc could not make the demo disc's image"
}
disc="$tmp/disc"
xorriso -osirrox on -indev "$image" -extract / "$disc" >"$tmp/xorriso.log" 2>&1 || {
    cat "$tmp/xorriso.log" >&2
    die "xorriso could not unpack the image"
}

# What AutoPlay runs: the open= of autorun.inf's [autorun] section, a path from the disc's root.
program=$(/usr/bin/python3 -c '
import sys
text = open(sys.argv[1], "rb").read().decode("utf-16")
section = None
for line in text.splitlines():
    line = line.strip()
    if line.startswith("["):
        section = line.lower()
    elif section == "[autorun]" and line.lower().startswith("open="):
        print(line[5:].strip().replace("\\", "/"))
' "$disc/autorun.inf") || die "the image's autorun.inf cannot be read"
check "autorun.inf names a program that is on the disc ($program)" [ -f "$disc/$program" ]

start_xvfb
# A prefix of its own: Wine's desktop process binds a prefix's session to the display of the
# program that first starts it and outlives it by seconds, so a windowless test just before
# (disccheck.exe, the unit tests) would leave this one's window on no screen at all.
export DISCBROWSER_WINEPREFIX="$(cd "$WINDOWS_BUILD" && pwd)/wineprefix-desktop"
WINEPREFIX=$DISCBROWSER_WINEPREFIX
export WINEPREFIX
sh "$WINE" cmd /c exit >/dev/null 2>&1 || die "Wine could not start"

# Wine's first window in a prefix brings up its desktop process and services, which on a busy
# machine takes many seconds more than a native program's: a minute for that one wait.
TRIES=600
started=$(date +%s)
start_app "$disc" sh "$WINE" "$program"
TRIES=100
echo "e2e: the window showed $(($(date +%s) - started)) s after the start"
wait_window
geometry=$(xdo getwindowgeometry --shell "$win") || die "xdotool could not read the window"
eval "$geometry"
check "the window is 800 by 600 (is ${WIDTH}x${HEIGHT})" [ "$WIDTH" -eq 800 ] && [ "$HEIGHT" -eq 600 ]
check "the window opens where the layout puts it (at $X,$Y)" [ "$X" -eq "$WIN_X" ] && [ "$Y" -eq "$WIN_Y" ]
expect "the first title is marked" slot_is_selected 1
# The preview area, once the first item's picture is drawn: its middle no longer the teal of
# the empty frame.
preview_drawn()
{
    middle=$(rect $((ImageShot_x + ImageShot_w / 2 - 30)) $((ImageShot_y + ImageShot_h / 2 - 30)) 60 60)
    at_most "$(count "$middle" 0,158,172 16)" 1800
}
expect "a preview is drawn" preview_drawn
shot windows-first

xdo windowfocus --sync "$win" || die "xdotool could not focus the window"
xdo key Down
expect "Down marks the second title" slot_is_selected 2
shot windows-down

# Enter opens the item's folder through the shell: under Wine, its explorer shows a window.
before=$(xdo search --onlyvisible --name '.' 2>/dev/null | sort)
xdo key Return
explorer_shows()
{
    now=$(xdo search --onlyvisible --name '.' 2>/dev/null | sort)
    [ -n "$(printf '%s\n' "$now" | grep -v -x -F "$before")" ]
}
expect "Enter opens the item's folder through the shell (a window of Wine's explorer)" explorer_shows
shot windows-opened

close_app
finish
