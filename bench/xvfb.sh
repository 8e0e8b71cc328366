# What the benchmarks on a private X display share. Sourced; the benchmark has set NAME (for
# messages) and made $tmp.

# start_xvfb: a private X display for a benchmark, 1024 x 768 and 24 bits deep, in DISPLAY, its
# server's pid in xvfb_pid.
# The top of the source tree is the folder above the benchmark's; a script elsewhere that sources
# this names it in source_top.
. "${source_top:-$(dirname "$0")/..}/tests/support/xvfb.sh"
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
