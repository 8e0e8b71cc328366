#!/bin/sh
# makestartuporder.sh BROWSER FONTS DISC [OUT]
#
# Writes the symbols that the disc's browser BROWSER (as built, with its symbols), with the
# window's fonts of the folder FONTS beside it as on a disc, uses from its start to its first
# frame on the disc DISC, one a line: the order in which lld lays them out at the front of their
# sections (--symbol-ordering-file), so that a start from a slow drive reads what it needs in a
# few long runs instead of a page here and there across the whole file. OUT is
# tools/bundle/startup-order.txt by default. Run it again when Qt or the program's start changes
# much; names that no longer exist are passed by, so an old list only costs reads.
#
# The start runs once under valgrind's lackey, which reports every instruction and every datum
# the program reads, on a private Xvfb display, for three minutes after its window is mapped;
# startuporder.py turns the addresses inside the program into the functions and data
# that hold them.
set -eu
usage="usage: makestartuporder.sh BROWSER FONTS DISC [OUT]"
BROWSER=$(realpath "${1:?$usage}")
FONTS=$(realpath "${2:?$usage}")
DISC=$(realpath "${3:?$usage}")
OUT=${4:-$(dirname "$0")/startup-order.txt}
NAME=makestartuporder
here=$(cd "$(dirname "$0")" && pwd)

tmp=$(mktemp -d)
mounted=""
cleanup()
{
    [ -n "${app_pid:-}" ] && kill -9 "$app_pid" 2>/dev/null
    [ -n "$mounted" ] && sleep 0.5 && umount "$mounted" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
source_top="$here/../.."
. "$source_top/bench/xvfb.sh"
start_xvfb

# The browser as a disc carries it, with its fonts beside it.
mkdir -p "$tmp/program"
cp "$BROWSER" "$tmp/program/discbrowser"
cp -R "$FONTS" "$tmp/program/fonts"

# Only addresses inside the program's own file are of use (it is not position independent, so
# they are those of its symbols): its mappings end below 0x10000000, where no library, heap or
# stack lies. Each address once, with the size read there.
mkfifo "$tmp/trace"
LC_ALL=C grep -E '^ ?[ILMS] +0*[0-9a-f]{1,7},' "$tmp/trace" | LC_ALL=C sort -u >"$tmp/addresses" &
sorter=$!
# In the environment a desktop gives a program, as bench/coldstart.sh starts it: a user of a
# UTF-8 locale, whose lists are sorted by ICU's collation.
mkdir -m 700 "$tmp/home" "$tmp/runtime"
(cd "$DISC" && exec env -i DISPLAY="$DISPLAY" HOME="$tmp/home" PATH=/usr/bin:/bin \
    XDG_RUNTIME_DIR="$tmp/runtime" LANG="${LANG:-C.UTF-8}" \
    valgrind --tool=lackey --trace-mem=yes --log-fd=9 "$tmp/program/discbrowser" \
    9>"$tmp/trace" >/dev/null 2>"$tmp/valgrind.log") &
app_pid=$!
tries=0
until xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1 ||
    xdotool search --onlyvisible --class discbrowser >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -ge 1200 ] || ! kill -0 "$app_pid" 2>/dev/null; then
        cat "$tmp/valgrind.log" >&2
        echo "$NAME: the browser showed no window" >&2
        exit 1
    fi
    sleep 0.5
done
# The first frame and the list follow the map, some fifty times slower than without lackey:
# three minutes take in the first few seconds of a real start.
sleep 180
kill -9 "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""
wait "$sorter"

# The code a real start runs can differ from what it runs under valgrind (Qt picks its drawing
# routines by what the processor offers, and valgrind's offers less): where this may mount a
# loop device read a page at a time, one real start from a copy there tells the code pages it
# touches, and every function on them is taken too.
pages=""
if [ "$(id -u)" -eq 0 ] && command -v mkfs.ext4 >/dev/null && command -v losetup >/dev/null; then
    mkdir "$tmp/image" "$tmp/drive"
    cp -R "$DISC/." "$tmp/image/"
    mkdir "$tmp/image/discbrowser"
    strip --strip-all -o "$tmp/image/discbrowser/discbrowser" "$BROWSER"
    cp -R "$FONTS" "$tmp/image/discbrowser/fonts"
    size=$(du -sk "$tmp/image" | cut -f1)
    truncate -s $((size * 2 + 65536))k "$tmp/image.ext4"
    mkfs.ext4 -q -d "$tmp/image" "$tmp/image.ext4"
    mount -o loop,ro "$tmp/image.ext4" "$tmp/drive"
    mounted="$tmp/drive"
    blockdev --setra 8 "$(findmnt -n -o SOURCE "$tmp/drive")"
    (cd "$tmp/drive" && exec env -i DISPLAY="$DISPLAY" HOME="$tmp/home" PATH=/usr/bin:/bin \
        XDG_RUNTIME_DIR="$tmp/runtime" LANG="${LANG:-C.UTF-8}" ./discbrowser/discbrowser) \
        >"$tmp/browser.log" 2>&1 &
    app_pid=$!
    tries=0
    until xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ "$tries" -lt 200 ] && kill -0 "$app_pid" 2>/dev/null || {
            echo "$NAME: the browser showed no window from the loop device" >&2
            exit 1
        }
        sleep 0.1
    done
    # The list and the first preview come from the disc worker a moment after the window.
    sleep 5
    pages="$tmp/drive/discbrowser/discbrowser"
fi

python3 "$here/startuporder.py" "$tmp/program/discbrowser" "$tmp/addresses" "$OUT" \
    ${pages:+--pages "$pages"}
