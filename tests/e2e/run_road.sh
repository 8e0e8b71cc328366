#!/bin/sh
# The whole road from a disc author's folder to a stranger's desktop: mkdisc makes the demo
# disc's image; the image is unpacked without mounting it, as a drive would show it; disccheck
# reads the unpacked disc as it read the author's folder; and the disc's own autorun, started
# with the disc's root as the current folder as a desktop starts it on a desktop that never had
# Qt, ICU or libjpeg, brings up the browser with the demo catalogue and its preview, which a
# screen reader finds on the accessibility bus with its controls named; no Qt, ICU or libjpeg
# shared library is mapped. Then once more with every name on the disc in capitals, as a disc
# mastered without Joliet and Rock Ridge shows them; and once with a browser of the same
# version installed, which the autorun then starts instead. Runs inside
# tests/support/accessibility-bus.sh.
#
#   run_road.sh DISCBROWSER MKDISC DISCCHECK DISC XSHOT LAYOUT [OUT_DIR]
#
# DISCBROWSER is the build's browser, which draws the reference window; MKDISC and DISCCHECK
# the build's commands (mkdisc finds the bundle beside itself); DISC the demo disc's folder.
set -u

usage="usage: run_road.sh DISCBROWSER MKDISC DISCCHECK DISC XSHOT LAYOUT [OUT_DIR]"
DISCBROWSER=${1:?$usage}
MKDISC=${2:?$usage}
DISCCHECK=${3:?$usage}
DISC=${4:?$usage}
XSHOT=${5:?$usage}
LAYOUT=${6:?$usage}
OUT=${7:-.}
. "$(dirname "$0")/common.sh"

make_tmp road
command -v xorriso >/dev/null || die "xorriso is not installed (scripts/bootstrap.sh installs it)"
for program in "$DISCBROWSER" "$MKDISC" "$DISCCHECK"; do
    [ -x "$program" ] || die "no program at $program"
done

image="$tmp/demo.iso"
"$MKDISC" --label DEMO_DISC "$DISC" "$image" >"$tmp/mkdisc.log" 2>&1 || {
    cat "$tmp/mkdisc.log" >&2
    die "mkdisc could not make the demo disc's image"
}
echo "e2e: mkdisc wrote $(wc -c <"$image") bytes"

disc="$tmp/disc"
xorriso -osirrox on -indev "$image" -extract / "$disc" >"$tmp/xorriso.log" 2>&1 || {
    cat "$tmp/xorriso.log" >&2
    die "xorriso could not unpack the image"
}
check "the disc's autorun keeps its execute bit" [ -f "$disc/autorun" ] && [ -x "$disc/autorun" ]
check "the disc's browser keeps its execute bit" [ -x "$disc/discbrowser/discbrowser" ]

# The catalogue on the disc reads exactly as in the author's folder: the same report, no error.
"$DISCCHECK" "$DISC" >"$tmp/check-folder.txt" 2>&1
folder_status=$?
"$DISCCHECK" "$disc" >"$tmp/check-disc.txt" 2>&1
disc_status=$?
check "disccheck finds no error on the unpacked disc (status $disc_status)" [ "$disc_status" -eq 0 ]
check "disccheck reports the unpacked disc as the author's folder" \
    sh -c "[ $folder_status -eq $disc_status ] && cmp -s '$tmp/check-folder.txt' '$tmp/check-disc.txt'"

# upper_case FOLDER: every name below FOLDER in capitals, deepest first so that a folder is
# renamed after what it holds.
upper_case()
{
    chmod -R u+w "$1" || return 1
    find "$1" -mindepth 1 -depth | while IFS= read -r path; do
        name=$(basename "$path")
        upper=$(printf '%s' "$name" | LC_ALL=C tr '[:lower:]' '[:upper:]')
        [ "$name" = "$upper" ] || mv "$path" "$(dirname "$path")/$upper" || exit 1
    done
}
shouting="$tmp/shouting"
cp -R "$disc" "$shouting" && upper_case "$shouting" || die "cannot make the capitals' copy of the disc"
[ -x "$shouting/AUTORUN" ] && [ -d "$shouting/DB" ] && [ ! -e "$shouting/autorun" ] ||
    die "the capitals' copy of the disc is not as meant"

[ -n "${DISPLAY:-}" ] || die "no display: run this inside tests/support/accessibility-bus.sh"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || die "python3-pyatspi is missing (scripts/bootstrap.sh)"
take_reference "$DISCBROWSER" "$DISC"

# The browser's own process: the autorun itself once it has exec'd the browser on DISC, else
# its one child (a copy of the browser).
browser_pid()
{
    case $(started_program "$app_pid") in
    "$1"/*) echo "$app_pid" ;;
    *) cat "/proc/$app_pid/task/$app_pid/children" 2>/dev/null | awk '{ print $1 }' ;;
    esac
}

# from_autorun NAME DISC AUTORUN [reader]: DISC's AUTORUN, started in DISC with nothing of Qt
# about, on a desktop that never had Qt, ICU or libjpeg (where a mount namespace can be made),
# shows the reference window with no Qt, ICU or libjpeg shared library mapped, then ends when
# closed and leaves nothing behind in its temporary folder. With "reader", a screen reader
# first reads the window through the accessibility bus.
from_autorun()
{
    name=$1
    root=$2
    autorun=$3
    scratch="$tmp/scratch-$name"
    mkdir -p "$scratch"
    saved_tmpdir=${TMPDIR:-}
    TMPDIR=$scratch
    start_bare "$root" hide "./$autorun"
    if [ -n "$saved_tmpdir" ]; then TMPDIR=$saved_tmpdir; else unset TMPDIR; fi
    wait_window
    expect "$name: the demo catalogue and its preview, as the build's browser shows them" \
        same_as "$tmp/reference.png"
    shot "$name"
    pid=$(browser_pid "$root")
    check "$name: the browser runs ($pid)" [ -n "$pid" ]
    [ -z "$pid" ] || check "$name: the disc's browser runs, with no Qt, ICU or libjpeg shared library mapped" \
        runs_alone "$pid" "$root"
    if [ "${4:-}" = reader ] && [ -n "$pid" ]; then
        "$DISCCHECK" --json "$root" >"$tmp/expected.json" || die "disccheck --json failed on $root"
        xdo windowfocus --sync "$win" || die "xdotool could not focus the window"
        if timeout 60 /usr/bin/python3 "$(dirname "$0")/screenreader.py" "$tmp/expected.json" "$pid"; then
            echo "e2e: ok: $name: a screen reader reads the window, its list and its controls"
        else
            failures=$((failures + 1))
        fi
    fi
    close_app
    check "$name: the autorun left nothing in its temporary folder" \
        sh -c "[ -z \"\$(ls -A '$scratch')\" ]"
}

# An older browser installed, which the autorun passes over, whether or not this system has
# one of its own.
mkdir -p "$tmp/older"
printf '#!/bin/sh\necho "discbrowser 0.1"\n' >"$tmp/older/discbrowser"
chmod +x "$tmp/older/discbrowser"
BARE_PATH="$tmp/older:/usr/bin:/bin"
# The session bus, on which the accessibility bus is found, and Qt told that a screen reader
# listens, as accessibility-bus.sh tells it.
BARE_KEEP="DBUS_SESSION_BUS_ADDRESS QT_LINUX_ACCESSIBILITY_ALWAYS_ON"

if can_hide_system; then
    echo "e2e: the system's Qt, ICU, libjpeg and window fonts are gone for the disc's browser"
else
    echo "e2e: no mount namespace here: the system's Qt, ICU and libjpeg are not hidden"
fi
from_autorun disc "$disc" autorun reader
from_autorun capitals "$shouting" AUTORUN

# The build's own browser, installed: the autorun starts it in the disc's root, and nothing
# of the disc's bundle is loaded.
mkdir -p "$tmp/installed"
ln -s "$(readlink -f "$DISCBROWSER")" "$tmp/installed/discbrowser"
BARE_PATH="$tmp/installed:/usr/bin:/bin"
start_bare "$disc" show ./autorun
wait_window
expect "installed: the demo catalogue and its preview, from the installed browser" \
    same_as "$tmp/reference.png"
check "installed: the browser running is the installed one" \
    [ "$(readlink "/proc/$app_pid/exe")" = "$(readlink -f "$DISCBROWSER")" ]
check "installed: nothing of the disc's bundle is loaded" \
    sh -c "! awk '\$6 ~ /^\\// { print \$6 }' /proc/$app_pid/maps | grep -F '$disc/' >&2"
close_app

finish
