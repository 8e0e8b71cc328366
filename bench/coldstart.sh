#!/bin/sh
# The browser's first start from its disc, on a machine that has never read the disc: what it
# reads from the disc before its first painted frame, and how long that frame takes, beside the
# same start with every file already in the page cache.
#
#   bench/coldstart.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR defaults to build, RUNS to 5. mkdisc makes the demo disc's image with the build's
# bundle, xorriso unpacks it as a drive would show it, and the disc's autorun is started with the
# disc's root as its current folder, as a desktop starts it, under bench/firstframe on a private
# Xvfb display. Each cold run first drops the unpacked disc's files from the page cache
# (posix_fadvise POSIX_FADV_DONTNEED through dd, which needs no privileges) and gets a new home
# folder, as a user who has never started this disc; each warm run follows a cold one at once.
# The bytes are read_bytes of /proc/PID/io, summed over the autorun and the browser: what they
# made the kernel fetch from storage, read-ahead included.
#
# Those bytes depend on the read-ahead of the device the disc lies on, which the kernel also
# applies to every page fault in a mapped library. A CD or DVD drive has 128 KiB; the disk this
# runs on may have much more (a virtual disk often has megabytes). So where the script may mount
# (as root, with loop devices and ext4), the unpacked disc is also put on a loop device of its
# own, read-only with a drive's 128 KiB read-ahead, and started cold from there; that device's
# own counters then give the bytes and the read requests that reached the "drive", nothing else.
# One more start without Qt there, with the read-ahead cut to a page, gives the pages the start
# touches: what no order or hint of reading could get below.
#
# Each start is made twice: on a desktop without Qt (where the script may make a mount
# namespace, the system's Qt, ICU, libjpeg and the window's fonts are hidden, as the end-to-end
# tests hide them); and beside the system's Qt, whose files stay in the page cache, as a desktop
# that runs Qt programs has them. The disc's browser is one file that links no Qt, so both
# should read the same from the disc: the browser, its fonts, the catalogue and the first
# pictures.
#
# It also runs the autorun once more with an installed copy of the browser of the same version
# on the PATH (the build's own), which the autorun then prefers: the disc is read only for the
# catalogue and the first pictures.
#
# Prints every run, the medians, what the last cold start from the loop device read of each
# file, the bundle's and the image's size and the bundle's ten largest files.
set -u

BUILD=${1:-build}
RUNS=${2:-5}
NAME=coldstart
DISCBROWSER="$BUILD/bin/discbrowser"
BUNDLE="$BUILD/lib/discbrowser/disc-bundle"
# A fast CD drive, for the estimate of what the bytes cost there.
CD_BYTES_PER_S=7800000
CD_SEEK_S=0.1

. "$(dirname "$0")/discstart.sh"
need_built "$DISCBROWSER"
loopdev=""

# evict FOLDER: every file below FOLDER out of the page cache. Pages not yet written back would
# stay, hence the sync first.
evict()
{
    sync
    find "$1" -type f -exec sh -c 'for f; do dd if="$f" iflag=nocache count=0 status=none; done' sh {} +
}

# cached FOLDER: how many bytes of the files below FOLDER the page cache holds.
cached()
{
    find "$1" -type f -exec fincore --bytes --noheadings {} + 2>/dev/null | awk '{ s += $1 } END { print s + 0 }'
}

disc="$tmp/disc"
dev=$(df --output=source "$disc" | tail -n 1)
ra=$(cat "/sys/class/block/$(basename "$(readlink -f "$dev")")/queue/read_ahead_kb" 2>/dev/null || echo "?")
echo "coldstart: display $DISPLAY; the unpacked disc lies on $dev, read-ahead $ra KiB; $RUNS runs"

# One warm-up of the system's own files (the shell, the C library, X's libraries, and Qt for
# the starts beside it), which a desktop has in its cache already; then cold and warm runs in
# turn, without and with the system's Qt.
start "$disc" "$tmp/home-warmup" /usr/bin:/bin bare >/dev/null
start "$disc" "$tmp/home-warmup" >/dev/null
for mode in bare system; do
    : >"$tmp/cold-$mode"
    : >"$tmp/warm-$mode"
done
i=1
while [ "$i" -le "$RUNS" ]; do
    for mode in bare system; do
        evict "$disc"
        left=$(cached "$disc")
        cold=$(start "$disc" "$tmp/home-$mode-$i" /usr/bin:/bin $mode) || exit 1
        warm=$(start "$disc" "$tmp/home-$mode-$i" /usr/bin:/bin $mode) || exit 1
        set -- $cold $warm
        echo "$1 $2" >>"$tmp/cold-$mode"
        echo "$3 $4" >>"$tmp/warm-$mode"
        printf 'run %2d, %-6s: cold %8.1f ms %6.2f MB read (%s bytes cached before)   warm %6.1f ms %6.2f MB read\n' \
            "$i" "$mode" "$1" "$(echo "$2 / 1000000" | bc -l)" "$left" "$3" "$(echo "$4 / 1000000" | bc -l)"
    done
    i=$((i + 1))
done

# The same disc on a device with a drive's read-ahead, where this machine allows it.
loop_lines="no loop device (needs root, loop devices and ext4): skipped"
if [ "$(id -u)" -eq 0 ] && command -v mkfs.ext4 >/dev/null && command -v losetup >/dev/null; then
    size=$(du -sk "$disc" | cut -f1)
    truncate -s $((size * 2 + 65536))k "$tmp/disc.ext4"
    mkdir "$tmp/drive"
    if mkfs.ext4 -q -d "$disc" "$tmp/disc.ext4" 2>"$tmp/err" &&
        mount -o loop,ro "$tmp/disc.ext4" "$tmp/drive" 2>>"$tmp/err"; then
        mounted="$tmp/drive"
        loopdev=$(basename "$(findmnt -n -o SOURCE "$tmp/drive")")
        blockdev --setra 256 "/dev/$loopdev"
        loop_lines=""
        for mode in bare system; do
            : >"$tmp/drive-cold-$mode"
            i=1
            while [ "$i" -le "$RUNS" ]; do
                evict "$tmp/drive"
                set -- $(awk '{ print $1, $3 }' "/sys/block/$loopdev/stat")
                r0=$1 s0=$2
                run=$(start "$tmp/drive" "$tmp/home-drive-$mode-$i" /usr/bin:/bin $mode) || exit 1
                set -- $run
                ms=$1 bytes=$2
                set -- $(awk '{ print $1, $3 }' "/sys/block/$loopdev/stat")
                requests=$(($1 - r0))
                dbytes=$((($2 - s0) * 512))
                echo "$ms $bytes $dbytes $requests" >>"$tmp/drive-cold-$mode"
                printf 'drive run %2d, %-6s: cold %8.1f ms %6.2f MB read by the process, %6.2f MB in %d requests from the device\n' \
                    "$i" "$mode" "$ms" "$(echo "$bytes / 1000000" | bc -l)" "$(echo "$dbytes / 1000000" | bc -l)" "$requests"
                i=$((i + 1))
            done
            # What the last cold start read, file by file: what the page cache holds of each now.
            find "$tmp/drive" -type f -exec fincore --bytes --noheadings {} + 2>/dev/null |
                awk -v root="$tmp/drive/" '$1 > 0 { sub(root, "", $NF); print $1, $NF }' |
                sort -rn >"$tmp/drive-files-$mode"
            d_ms=$(cut -d' ' -f1 "$tmp/drive-cold-$mode" | median)
            d_bytes=$(cut -d' ' -f3 "$tmp/drive-cold-$mode" | median)
            d_req=$(cut -d' ' -f4 "$tmp/drive-cold-$mode" | median)
            loop_lines="$loop_lines$(awk -v ms="$d_ms" -v b="$d_bytes" -v r="$d_req" -v bps="$CD_BYTES_PER_S" -v seek="$CD_SEEK_S" -v mode="$mode" 'BEGIN {
                printf "%-42s %8.1f ms %7.2f MB in %d requests: from a fast CD %.1f s of transfer, plus up to %.1f s of seeks\n", "cold, drive read-ahead 128 KiB, " mode, ms, b / 1e6, r, b / bps, r * seek }')
"
        done
        # The pages a start without Qt on the system touches, and no more: the same start with
        # read-ahead cut to one page, the floor that no order or hint of reading gets below.
        blockdev --setra 8 "/dev/$loopdev"
        evict "$tmp/drive"
        set -- $(awk '{ print $1, $3 }' "/sys/block/$loopdev/stat")
        r0=$1 s0=$2
        start "$tmp/drive" "$tmp/home-drive-pages" /usr/bin:/bin bare >/dev/null || exit 1
        set -- $(awk '{ print $1, $3 }' "/sys/block/$loopdev/stat")
        loop_lines="$loop_lines$(printf '%-42s %16.2f MB in %d requests' \
            "cold, read-ahead 4 KiB, bare" "$(echo "($2 - $s0) * 512 / 1000000" | bc -l)" $(($1 - r0)))
"
    else
        loop_lines="no loop device here ($(head -n 1 "$tmp/err")): skipped"
    fi
fi

# With an installed copy of the same version on the PATH, which the autorun prefers.
mkdir -p "$tmp/installed"
ln -s "$(readlink -f "$DISCBROWSER")" "$tmp/installed/discbrowser"
start "$disc" "$tmp/home-installed" "$tmp/installed:/usr/bin:/bin" >/dev/null || exit 1
evict "$disc"
run=$(start "$disc" "$tmp/home-installed" "$tmp/installed:/usr/bin:/bin") || exit 1
set -- $run
inst_ms=$1
inst_cached=$(cached "$disc")

echo
echo "bare: $bare_name; system: beside the system's Qt"
for mode in bare system; do
    awk -v cm="$(cut -d' ' -f1 "$tmp/cold-$mode" | median)" \
        -v cb="$(cut -d' ' -f2 "$tmp/cold-$mode" | median)" \
        -v wm="$(cut -d' ' -f1 "$tmp/warm-$mode" | median)" -v bps="$CD_BYTES_PER_S" -v mode="$mode" 'BEGIN {
        printf "%-42s %8.1f ms %7.2f MB read (%.2f s of transfer from a fast CD)\n", "cold, median, " mode, cm, cb / 1e6, cb / bps
        printf "%-42s %8.1f ms\n", "warm, median, " mode, wm }'
done
printf '%s' "$loop_lines"
printf '%-42s %8.1f ms %7.2f MB of the disc read\n' "cold, an installed copy preferred" "$inst_ms" \
    "$(echo "$inst_cached / 1000000" | bc -l)"
image=$(wc -c <"$tmp/demo.iso")
bundle=$(du -sb "$BUNDLE" | cut -f1)
printf 'image %s bytes (%.1f MiB); bundle %s bytes (%.1f MiB) in %s files\n' "$image" \
    "$(echo "$image / 1048576" | bc -l)" "$bundle" "$(echo "$bundle / 1048576" | bc -l)" \
    "$(find "$BUNDLE" -type f | wc -l)"
for mode in bare system; do
    if [ -s "$tmp/drive-files-$mode" ]; then
        echo "what the last cold start from the 128 KiB device read most of, $mode, file by file:"
        head -n 10 "$tmp/drive-files-$mode" | awk '{ printf "  %10d  %s\n", $1, $2 }'
    fi
done
echo "the bundle's ten largest files:"
(cd "$BUNDLE" && find . -type f -printf '%s %P\n') | sort -rn | head -n 10 |
    awk '{ printf "  %10d  %s\n", $1, $2 }'
