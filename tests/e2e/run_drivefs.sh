#!/bin/sh
# The drive model of the benchmarks (tests/support/drivefs) against arithmetic written out here
# again from the physics: an image whose large file lies 300 MB into the disc, behind a filler;
# it must be served where xorriso says it lies, come back byte for byte, and a cold read of it
# must cost one access from the folders' records plus its bytes at the rate where they lie,
# on the CD's model and on the DVD's.
#
#   run_drivefs.sh DRIVEFS
set -u

DRIVEFS=${1:?usage: run_drivefs.sh DRIVEFS}

failures=0
tmp=""
fs_pid=""
cleanup()
{
    if [ -n "$fs_pid" ]; then
        fusermount3 -u -z "$tmp/mnt" 2>/dev/null
        wait "$fs_pid" 2>/dev/null
    fi
    [ -n "$tmp" ] && rm -rf "$tmp"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
die() { echo "drivefs: FAIL: $*" >&2; exit 1; }
check()
{
    what=$1
    shift
    if "$@"; then echo "drivefs: ok: $what"; else echo "drivefs: FAIL: $what" >&2; failures=$((failures + 1)); fi
}

tmp=$(mktemp -d "${TMPDIR:-/tmp}/drivefs-test.XXXXXX") || die "mktemp failed"
for c in xorriso fusermount3; do
    command -v $c >/dev/null || die "$c is missing (scripts/bootstrap.sh)"
done
[ -w /dev/fuse ] || die "no /dev/fuse to mount on (needs root)"

mkdir -p "$tmp/tree/far" "$tmp/mnt"
truncate -s 300000000 "$tmp/tree/a-filler.bin"
head -c 3000000 /dev/urandom >"$tmp/tree/far/big.bin"
echo "a catalogue line" >"$tmp/tree/small.txt"
xorriso -as mkisofs -R -J -o "$tmp/disc.iso" "$tmp/tree" >"$tmp/xorriso.log" 2>&1 ||
    die "xorriso could not make the image: $(tail -n 3 "$tmp/xorriso.log")"

# Where each file lies, as the model serves it and as xorriso reports it.
"$DRIVEFS" --list "$tmp/disc.iso" | grep -v '/$' | sort >"$tmp/ours" || die "drivefs --list failed"
xorriso -indev "$tmp/disc.iso" -find / -type f -exec report_lba -- 2>/dev/null |
    awk -F, '/^File data lba:/ { lba = $2; blocks = $3; size = $4; path = $5
        gsub(/ /, "", lba); gsub(/ /, "", blocks); gsub(/ /, "", size)
        sub(/^ *'"'"'/, "", path); sub(/'"'"' *$/, "", path); print lba, blocks, size, path }' |
    sort >"$tmp/xorriso"
check "every file lies where xorriso says it does" cmp -s "$tmp/ours" "$tmp/xorriso"
set -- $(awk '$4 == "/far/big.bin" { print $1 * 2048, $3 }' "$tmp/ours")
big_offset=${1:-0} big_size=${2:-0}
check "the large file lies 300 MB or more into the disc" test "$big_offset" -ge 300000000

for drive in cd52 dvd16; do
    log="$tmp/$drive.log"
    "$DRIVEFS" --drive $drive --log "$log" "$tmp/disc.iso" "$tmp/mnt" 2>"$tmp/drivefs.err" &
    fs_pid=$!
    tries=0
    until grep -q " $tmp/mnt fuse.drivefs " /proc/self/mounts; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] && kill -0 "$fs_pid" 2>/dev/null || die "drivefs did not mount: $(cat "$tmp/drivefs.err")"
        sleep 0.05
    done
    began=$(date +%s%N)
    cp "$tmp/mnt/far/big.bin" "$tmp/copy.bin"
    ended=$(date +%s%N)
    check "$drive: the file comes back byte for byte" cmp -s "$tmp/copy.bin" "$tmp/tree/far/big.bin"
    check "$drive: small files too" cmp -s "$tmp/mnt/small.txt" "$tmp/tree/small.txt"
    fusermount3 -u "$tmp/mnt"
    wait "$fs_pid"
    fs_pid=""

    # The physics: radius by area from the inner to the outer radius of a full disc, the rate
    # proportional to it, an access of half a turn and a seek of base + scale sqrt(d / stroke).
    case $drive in
    cd52) params="25 58 737280000 7987200 2.9 15 95" ;;
    dvd16) params="24 58 4700372992 22200000 3.3 20 110" ;;
    esac
    verdict=$(awk -v p="$params" -v offset="$big_offset" -v size="$big_size" \
        -v wall_ms="$(( (ended - began) / 1000000 ))" '
        function radius(x) { return sqrt(r0 * r0 + x / cap * (r1 * r1 - r0 * r0)) }
        function access_ms(from, to) { d = radius(to) - radius(from); if (d < 0) d = -d
            return turn + base + scale * sqrt(d / (r1 - r0)) }
        BEGIN { split(p, v, " "); r0 = v[1]; r1 = v[2]; cap = v[3]; outer = v[4]; turn = v[5]; base = v[6]; scale = v[7] }
        function rate(x) { return outer * radius(x) / r1 }
        $6 == "/far/big.bin" { if (first == "") { first = $1; seeks_at = $2; head = prev_end
                seek_ms = $5; seek_expect = access_ms(head, $2) + $3 / rate($2 + $3 / 2) * 1000 }
            if ($4 == "seek") seeks++; last = $1 + $5 }
        { prev_end = $2 + $3 }
        END {
            # The seek from the folders records to the file, then its bytes streamed: the rate
            # at its middle, as the rate hardly changes over 3 MB.
            expect = access_ms(head, offset) + size / rate(offset + size / 2) * 1000
            took = last - first
            d = seek_ms - seek_expect; if (d < 0) d = -d
            ok = seeks == 1 && seeks_at == offset && d < 0.05 + seek_expect * 0.001 &&
                 took >= expect * 0.99 && took <= expect * 1.05 + 20 && wall_ms >= expect * 0.99
            printf "%s seeks=%d first request %.2f ms (expected %.2f) whole file %.1f ms (expected %.1f) wall %d ms",
                   ok ? "ok" : "wrong", seeks, seek_ms, seek_expect, took, expect, wall_ms }' "$log")
    echo "drivefs: $drive: $verdict"
    check "$drive: one access, then the bytes at the rate where they lie, waited for in real time" \
        test "${verdict%% *}" = ok
done

[ "$failures" -eq 0 ] || { echo "drivefs: $failures check(s) failed" >&2; exit 1; }
echo "drivefs: all checks passed"
