#!/bin/sh
# The start from a real drive: the demo disc's image, as mkdisc makes it, in a model of a 52x CD
# drive and of a 16x DVD drive (tests/support/drivefs, whose physics tests/support/drivemodel.h
# holds), its `autorun` started under Xvfb as a desktop starts it, with the disc's root as the
# current folder.
#
#   bench/drivestart.sh [BUILD_DIR] [RUNS] [DRIVES] [BUNDLE_DIR]
#
# BUILD_DIR defaults to build, RUNS to 5, DRIVES to "cd52 dvd16", BUNDLE_DIR to the build's
# bundle (another bundle, made otherwise, to set beside it). Needs root (FUSE, and the page
# cache dropped before each cold run). For each drive: one start to warm the system's own files,
# a warm start whose window at rest is kept as the picture of "the catalogue on screen", three
# warm starts for the processor's time, then RUNS cold starts, each on a fresh mount after the
# page cache is dropped, timed by bench/firstframe to the first frame and to the catalogue on
# screen, then the preview clicked and the screenshot window's picture timed. The drive logs
# every request; the figures are split at those moments.
#
# Prints every run; the medians beside their floors (one access, the same bytes in one sweep at
# the rate where they lie, and the warm start's time); where the last cold run's seeks went,
# file by file; and what one sweep of the Windows browser takes where mkdisc placed it. The warm
# starts find the browser an earlier start left unpacked in the runtime folder, as a second
# start from a disc does; each cold start has a runtime folder of its own.
set -u

BUILD=${1:-build}
RUNS=${2:-5}
DRIVES=${3:-cd52 dvd16}
BUNDLE=${4:-$BUILD/lib/discbrowser/disc-bundle}
NAME=drivestart

MKDISC="$BUILD/bin/mkdisc"
FIRSTFRAME="$BUILD/bench/firstframe"
DRIVEFS="$BUILD/tests/drivefs"
DEMO="$BUILD/demo-disc"
FIRSTFRAME=$(readlink -f "$FIRSTFRAME")
DRIVEFS=$(readlink -f "$DRIVEFS")
[ -d "$DEMO/DB" ] || { echo "$NAME: no demo disc at $DEMO" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "$NAME: needs root, for FUSE and to drop the page cache" >&2; exit 1; }
for c in Xvfb xorriso fusermount3; do
    command -v $c >/dev/null || { echo "$NAME: $c is missing (scripts/bootstrap.sh)" >&2; exit 1; }
done

. "$(dirname "$0")/common.sh"
need_built "$MKDISC" "$FIRSTFRAME" "$DRIVEFS"
fs_pid=""
mnt=""
unmount()
{
    [ -n "$fs_pid" ] || return 0
    fusermount3 -u "$mnt" 2>/dev/null || fusermount3 -u -z "$mnt" 2>/dev/null
    wait "$fs_pid" 2>/dev/null
    fs_pid=""
}
on_exit() { unmount; }
make_scratch
mnt="$tmp/drive"
mkdir "$mnt"

"$MKDISC" --label DEMO_DISC --bundle "$BUNDLE" "$DEMO" "$tmp/demo.iso" >"$tmp/mkdisc.log" 2>&1 || {
    cat "$tmp/mkdisc.log" >&2
    exit 1
}
"$DRIVEFS" --list "$tmp/demo.iso" >"$tmp/layout" || exit 1

start_xvfb

# The window at 110,105: the preview's middle, and a point of the screenshot window's picture,
# which opens at the screen's top left corner.
preview=$((110 + 1 + 494 + 146)),$((105 + 1 + 109 + 45 + 108))
picture=60,60

# mount_drive DRIVE LOG: the image in that drive, a fresh mount, so that nothing of it is cached.
mount_drive()
{
    unmount
    "$DRIVEFS" --drive "$1" --log "$2" "$tmp/demo.iso" "$mnt" >"$tmp/drivefs.err" 2>&1 &
    fs_pid=$!
    tries=0
    until grep -q " $mnt fuse.drivefs " /proc/self/mounts; do
        tries=$((tries + 1))
        if [ "$tries" -ge 200 ] || ! kill -0 "$fs_pid" 2>/dev/null; then
            cat "$tmp/drivefs.err" >&2
            echo "$NAME: drivefs did not mount" >&2
            exit 1
        fi
        sleep 0.05
    done
}

# start HOME ARGS...: the disc's autorun under firstframe with ARGS; prints firstframe's lines.
start()
{
    home=$1
    shift
    mkdir -p "$home"
    (cd "$mnt" && env -i DISPLAY="$DISPLAY" HOME="$home" PATH=/usr/bin:/bin \
        XDG_RUNTIME_DIR="$runtime" LANG="${LANG:-C.UTF-8}" \
        "$FIRSTFRAME" --timeout-ms 60000 "$@" ./autorun) 2>"$tmp/err" || {
        echo "$NAME: the autorun failed: $(cat "$tmp/err")" >&2
        exit 1
    }
}

value() { awk -v k="$1" '$1 == k { print $2 }'; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# split LOG FROM_MS TO_MS: the drive's requests in [FROM, TO] on the monotonic clock, as
# "requests seeks bytes busy_ms first_offset".
split()
{
    awk -v from="$2" -v to="$3" '$1 >= from && $1 <= to {
            n++; if ($4 == "seek") s++; b += $3; ms += $5; if (first == "") first = $2 }
        END { printf "%d %d %d %.1f %s\n", n, s, b, ms, (first == "" ? 0 : first) }' "$1"
}

# floor DRIVE BYTES FIRST_OFFSET WARM_MS: one access, BYTES in one sweep from FIRST_OFFSET, and
# the warm start's time, in milliseconds.
floor()
{
    "$DRIVEFS" --drive "$1" --sweep "$3" "$2" |
        awk -v warm="$4" '{ printf "%.1f\n", $2 + $4 + warm }'
}

echo "$NAME: display $DISPLAY; $RUNS cold runs on each of: $DRIVES"
for drive in $DRIVES; do
    # The system's own files (the shell, the C library, X's libraries), which a desktop has in
    # memory already; then the window at rest from a warm start, and the warm starts' times.
    mount_drive "$drive" "$tmp/warmup.log"
    runtime="$tmp/runtime"
    start "$tmp/home-warmup" >/dev/null
    start "$tmp/home-warmup" --save-rest "$tmp/rest-$drive" >/dev/null
    : >"$tmp/warm-$drive"
    for i in 1 2 3; do
        out=$(start "$tmp/home-warmup" --rest "$tmp/rest-$drive")
        echo "$(echo "$out" | value FIRST_FRAME_MS) $(echo "$out" | value AT_REST_MS)" >>"$tmp/warm-$drive"
    done
    warm_ff=$(cut -d' ' -f1 "$tmp/warm-$drive" | median)
    warm_rest=$(cut -d' ' -f2 "$tmp/warm-$drive" | median)

    : >"$tmp/cold-$drive"
    i=1
    while [ "$i" -le "$RUNS" ]; do
        unmount
        sync
        echo 3 >/proc/sys/vm/drop_caches
        log="$tmp/drive-$drive-$i.log"
        mount_drive "$drive" "$log"
        # A user who has never started this disc: a home and a runtime folder of their own,
        # without the browser an earlier start would have left unpacked there.
        runtime="$tmp/runtime-$drive-$i"
        mkdir -m 700 "$runtime"
        out=$(start "$tmp/home-$drive-$i" --rest "$tmp/rest-$drive" --click "$preview" --watch "$picture")
        t0=$(echo "$out" | value START_MONOTONIC_MS)
        ff=$(echo "$out" | value FIRST_FRAME_MS)
        rest=$(echo "$out" | value AT_REST_MS)
        click=$(echo "$out" | value CLICK_MONOTONIC_MS)
        shown=$(echo "$out" | value CLICK_SHOWN_MS)
        set -- $(split "$log" "$t0" "$(echo "$t0 + $ff" | bc)")
        ff_req=$1 ff_seeks=$2 ff_bytes=$3 ff_busy=$4 ff_first=$5
        set -- $(split "$log" "$t0" "$(echo "$t0 + $rest" | bc)")
        rest_req=$1 rest_seeks=$2 rest_bytes=$3 rest_first=$5
        set -- $(split "$log" "$click" "$(echo "$click + $shown" | bc)")
        shot_req=$1 shot_seeks=$2
        ff_floor=$(floor "$drive" "$ff_bytes" "$ff_first" "$warm_ff")
        rest_floor=$(floor "$drive" "$rest_bytes" "$rest_first" "$warm_rest")
        echo "$ff $ff_req $ff_seeks $ff_bytes $ff_floor $rest $rest_req $rest_seeks $rest_bytes $rest_floor $shown $shot_req $shot_seeks" >>"$tmp/cold-$drive"
        printf '%s run %d: first frame %7.1f ms (%3d requests, %3d seeks, %5.2f MB; floor %6.1f)   catalogue %7.1f ms (%3d requests, %3d seeks, %5.2f MB; floor %6.1f)   screenshot %6.1f ms (%d requests, %d seeks)\n' \
            "$drive" "$i" "$ff" "$ff_req" "$ff_seeks" "$(echo "$ff_bytes / 1000000" | bc -l)" "$ff_floor" \
            "$rest" "$rest_req" "$rest_seeks" "$(echo "$rest_bytes / 1000000" | bc -l)" "$rest_floor" \
            "$shown" "$shot_req" "$shot_seeks"
        i=$((i + 1))
    done
    unmount

    # Where the last run's seeks went, up to the catalogue on screen, file by file.
    awk -v from="$t0" -v to="$(echo "$t0 + $rest" | bc)" '$1 >= from && $1 <= to {
            what = $6; for (k = 7; k <= NF; k++) what = what " " $k
            n[what]++; b[what] += $3; if ($4 == "seek") s[what]++ }
        END { for (w in n) printf "  %4d seeks %4d requests %9d bytes  %s\n", s[w], n[w], b[w], w }' \
        "$log" | sort -rn >"$tmp/seeks-$drive"

    col() { cut -d' ' -f"$1" "$tmp/cold-$drive" | median; }
    echo
    echo "$drive, medians of $RUNS cold runs (warm start: first frame $warm_ff ms, catalogue $warm_rest ms):"
    awk -v ff="$(col 1)" -v req="$(col 2)" -v seeks="$(col 3)" -v bytes="$(col 4)" -v fl="$(col 5)" \
        -v rest="$(col 6)" -v rreq="$(col 7)" -v rseeks="$(col 8)" -v rbytes="$(col 9)" -v rfl="$(col 10)" \
        -v shot="$(col 11)" -v sreq="$(col 12)" -v sseeks="$(col 13)" 'BEGIN {
        printf "  autorun to first frame:   %7.1f ms, %d requests, %d seeks, %.2f MB; floor %.1f ms, ratio %.2f\n", ff, req, seeks, bytes / 1e6, fl, ff / fl
        printf "  autorun to catalogue:     %7.1f ms, %d requests, %d seeks, %.2f MB; floor %.1f ms, ratio %.2f\n", rest, rreq, rseeks, rbytes / 1e6, rfl, rest / rfl
        printf "  first screenshot window:  %7.1f ms, %d requests, %d seeks\n", shot, sreq, sseeks }'
    echo "  where the last run's seeks went, up to the catalogue on screen:"
    cat "$tmp/seeks-$drive"
done

echo
awk '$4 == "/discbrowser/discbrowser.exe" { print $1 * 2048, $3 }' "$tmp/layout" | {
    read -r offset size || { echo "no discbrowser.exe on the image"; exit 0; }
    for drive in $DRIVES; do
        "$DRIVEFS" --drive "$drive" --sweep "$offset" "$size" | awk -v d="$drive" -v o="$offset" -v s="$size" '{
            printf "discbrowser.exe, %d bytes (%.2f MiB) at %.1f MB into the image, one sweep on %s: %.0f ms\n", s, s / 1048576, o / 1e6, d, $2 + $4 }'
    done
}
echo "the image's layout, as drivefs serves it (LBA, blocks, bytes, path), first files:"
grep -v '/$' "$tmp/layout" | sort -n | head -n 25 | awk '{ p = $4; for (k = 5; k <= NF; k++) p = p " " $k; printf "  %8d %7d %10d  %s\n", $1, $2, $3, p }'
