#!/bin/sh
# The whole road from a disc author's folder to a stranger's desktop: mkdisc makes the demo
# disc's image; the image is unpacked without mounting it, as a drive would show it; disccheck
# reads the unpacked disc as it read the author's folder; and the disc's own autorun, started
# with the disc's root as the current folder as a desktop starts it, brings up the browser with
# the demo catalogue and its preview, from the disc's own Qt. Then once more with every name on
# the disc in capitals, as a disc mastered without Joliet and Rock Ridge shows them; both again
# with the system's own Qt there, which the browser then runs on; and once with a browser of the
# same version installed, which the autorun then starts instead.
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

start_xvfb
take_reference "$DISCBROWSER" "$DISC"

# The browser's own process: the autorun itself once it has exec'd it, else its one child.
browser_pid()
{
    if [ "$(readlink "/proc/$app_pid/exe")" = "$(readlink -f "$1/discbrowser/discbrowser")" ]; then
        echo "$app_pid"
    else
        cat "/proc/$app_pid/task/$app_pid/children" 2>/dev/null | awk '{ print $1 }'
    fi
}

# from_autorun NAME DISC AUTORUN [fonts]: DISC's AUTORUN, started in DISC with nothing of Qt
# about, shows the reference window from DISC's own libraries, then ends when closed and leaves
# nothing behind in its temporary folder. With "fonts" the system's Qt and ICU are there (but
# not the window's fonts), and the browser runs on them with only libjpeg and the fonts from
# DISC.
from_autorun()
{
    name=$1
    root=$2
    autorun=$3
    system=${4:-hide}
    # Where the system's Qt cannot be hidden, the browser finds it.
    can_hide_system || system=fonts
    scratch="$tmp/scratch-$name"
    mkdir -p "$scratch"
    saved_tmpdir=${TMPDIR:-}
    TMPDIR=$scratch
    start_bare "$root" "$system" "./$autorun"
    if [ -n "$saved_tmpdir" ]; then TMPDIR=$saved_tmpdir; else unset TMPDIR; fi
    wait_window
    expect "$name: the demo catalogue and its preview, as the build's browser shows them" \
        same_as "$tmp/reference.png"
    shot "$name"
    pid=$(browser_pid "$root")
    check "$name: the browser runs ($pid)" [ -n "$pid" ]
    if [ "$system" = fonts ]; then
        [ -z "$pid" ] || check "$name: Qt and ICU are the system's, libjpeg comes from the disc" \
            on_system_qt "$pid" "$root"
    else
        [ -z "$pid" ] || check "$name: every Qt, ICU and libjpeg library comes from the disc" \
            loaded_from "$pid" "$root"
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

if can_hide_system; then
    echo "e2e: the system's Qt, ICU, libjpeg and window fonts are hidden from the disc's browser"
fi
from_autorun disc "$disc" autorun
from_autorun capitals "$shouting" AUTORUN
# This system's Qt is as new as the one the browser was built with.
from_autorun system-qt "$disc" autorun fonts
from_autorun system-qt-capitals "$shouting" AUTORUN fonts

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
