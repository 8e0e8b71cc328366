# What the benchmarks share: a folder of their own, a private X display, a timed start and the
# median of a run. Sourced once the benchmark has set NAME (for messages).
. "$(dirname "$0")/../scripts/lib/xvfb.sh"

tmp=""
xvfb_pid=""
# Ends what the benchmark started, when it ends however it ends: what its own on_exit ends,
# where it defines one (a mount, say), then the display, then its folder (files unpacked from a
# disc image come read-only).
cleanup()
{
    command -v on_exit >/dev/null 2>&1 && on_exit
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    [ -n "$tmp" ] && { chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"; }
}

# need_built FILE...: each FILE a program of the build in $BUILD; else says what to build, and
# ends. A .exe is the Windows build's, which the disc-bundle target makes.
need_built()
{
    for f in "$@"; do
        target=""
        case $f in *.exe) target=" --target disc-bundle" ;; esac
        [ -x "$f" ] || {
            echo "$NAME: no $f; build first (cmake --build $BUILD$target)" >&2
            exit 1
        }
    done
}

# make_scratch: $tmp, the benchmark's own folder, with a private runtime folder in it for the
# programs it starts (XDG_RUNTIME_DIR); both go when it ends.
make_scratch()
{
    trap cleanup EXIT
    trap 'exit 1' INT TERM HUP
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/$NAME-bench.XXXXXX") || exit 1
    mkdir -m 700 "$tmp/runtime"
    export XDG_RUNTIME_DIR="$tmp/runtime"
}

# start_xvfb: a private X display for a benchmark, 1024 x 768 and 24 bits deep, in DISPLAY, its
# server's pid in xvfb_pid.
start_xvfb()
{
    private_xvfb "$tmp" || { echo "$NAME: Xvfb did not start" >&2; exit 1; }
}

# measure NAME PROGRAM ARGS...: one start of PROGRAM in the current folder, timed by firstframe
# ($FIRSTFRAME) to its first painted frame, within FIRSTFRAME_TIMEOUT_MS (20000); appends the
# milliseconds to $tmp/NAME and prints them.
measure()
{
    what=$1
    shift
    line=$("$FIRSTFRAME" --timeout-ms "${FIRSTFRAME_TIMEOUT_MS:-20000}" "$@" 2>"$tmp/err") || {
        echo "$NAME: $what failed: $(cat "$tmp/err")" >&2
        exit 1
    }
    ms=$(echo "$line" | awk '$1 == "FIRST_FRAME_MS" { print $2 }')
    [ -n "$ms" ] || { echo "$NAME: $what: unexpected output: $line" >&2; exit 1; }
    echo "$ms" >>"$tmp/$what"
    echo "$ms"
}

# median_best FILE: the median and the best (smallest) of the numbers in FILE, one a line.
median_best()
{
    sort -n "$1" | awk '{ v[NR] = $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%.1f %.1f\n", m, v[1] }'
}
