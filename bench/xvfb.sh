# start_xvfb: a private X display for a benchmark, 1024 x 768 and 24 bits deep, in DISPLAY, its
# server's pid in xvfb_pid. Sourced; the benchmark has set NAME (for messages) and made $tmp.
# Xvfb picks a free display number and writes it once it accepts clients.
start_xvfb()
{
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
    xvfb_pid=$!
    tries=0
    until grep -q '^[0-9][0-9]*$' "$tmp/display" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -ge 100 ] && { echo "$NAME: Xvfb did not start" >&2; exit 1; }
        sleep 0.1
    done
    DISPLAY=:$(cat "$tmp/display")
    export DISPLAY
}
