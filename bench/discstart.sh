# What the benchmarks of the start from the disc share (sourced by bench/coldstart.sh and
# bench/warmstart.sh after they set BUILD and NAME): the programs, a temporary folder in $tmp,
# the demo disc's image made by mkdisc and unpacked in $tmp/disc as a drive shows it, a private
# Xvfb display, and a start of the disc's autorun under firstframe, with or without the
# system's Qt.

MKDISC="$BUILD/bin/mkdisc"
FIRSTFRAME="$BUILD/bench/firstframe"
DEMO="$BUILD/demo-disc"
# The starts run in the disc's root.
FIRSTFRAME=$(readlink -f "$FIRSTFRAME")
[ -d "$DEMO/DB" ] || { echo "$NAME: no demo disc at $DEMO" >&2; exit 1; }
for c in Xvfb xorriso; do
    command -v $c >/dev/null || { echo "$NAME: $c is missing (scripts/bootstrap.sh)" >&2; exit 1; }
done

. "$(dirname "$0")/common.sh"
need_built "$MKDISC" "$FIRSTFRAME"
mounted=""
on_exit() { [ -n "$mounted" ] && umount "$mounted" 2>/dev/null; }
make_scratch
mkdir "$tmp/empty"

"$MKDISC" --label DEMO_DISC "$DEMO" "$tmp/demo.iso" >"$tmp/mkdisc.log" 2>&1 || {
    cat "$tmp/mkdisc.log" >&2
    exit 1
}
xorriso -osirrox on -indev "$tmp/demo.iso" -extract / "$tmp/disc" >"$tmp/xorriso.log" 2>&1 || {
    cat "$tmp/xorriso.log" >&2
    exit 1
}

start_xvfb

# Where the system's Qt can be hidden: a mount namespace for each start without it, as the
# end-to-end tests hide it.
if unshare --mount --propagation private true 2>/dev/null; then
    without_qt="unshare --mount --propagation private sh $(cd "$(dirname "$0")/.." && pwd)/tests/e2e/hidesystem.sh $tmp/empty"
    bare_name="without Qt on the system"
else
    without_qt=""
    bare_name="the system's Qt not hidden (no mount namespace here)"
fi

# start ROOT HOME [PATH] [bare] [AUTORUN]: the disc's AUTORUN (autorun) at ROOT, started as a
# desktop does, under firstframe; with "bare", with the system's Qt hidden; prints "MS BYTES".
start()
{
    mkdir -p "$2"
    hide=""
    [ "${4:-}" = bare ] && hide=$without_qt
    # The user's runtime folder goes with the home: a user new to the disc has no browser
    # unpacked there by an earlier start, one who started it before has.
    runtime="$2/runtime"
    mkdir -p -m 700 "$runtime"
    line=$(cd "$1" && env -i DISPLAY="$DISPLAY" HOME="$2" PATH="${3:-/usr/bin:/bin}" \
        XDG_RUNTIME_DIR="$runtime" LANG="${LANG:-C.UTF-8}" \
        $hide "$FIRSTFRAME" --io --timeout-ms 60000 "./${5:-autorun}" 2>"$tmp/err") || {
        echo "$NAME: the autorun failed: $(cat "$tmp/err")" >&2
        exit 1
    }
    echo "$line" | awk '$1 == "FIRST_FRAME_MS" { ms = $2 } $1 == "READ_BYTES" { b = $2 }
        END { if (ms == "" || b == "") exit 1; print ms, b }' || {
        echo "$NAME: unexpected output: $line" >&2
        exit 1
    }
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
