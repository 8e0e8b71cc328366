# private_xvfb FOLDER: starts a private X display, 1024 x 768 and 24 bits deep, for a test or a
# benchmark; its number in DISPLAY (exported), its server's pid in xvfb_pid, its log in
# FOLDER/xvfb.log. Returns 1, having said why, when it does not start within ten seconds.
# Sourced; uses file descriptor 9 while it starts the server.
#
# Xvfb picks the first free display number and writes it once it accepts clients; but two
# servers starting at once can both pick the same number, and the one that loses it serves no
# one while its caller talks to the other. So the starts of this project's servers take turns,
# under a lock that each holds until its server is listening.
private_xvfb()
{
    exec 9>"${TMPDIR:-/tmp}/discbrowser-xvfb.lock"
    flock 9
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" >"$1/xvfb.log" 2>&1 9>&- &
    xvfb_pid=$!
    n=0
    until grep -q '^[0-9][0-9]*$' "$1/display" 2>/dev/null; do
        n=$((n + 1))
        if [ "$n" -ge 100 ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
            exec 9>&-
            echo "Xvfb did not start: $(tail -n 3 "$1/xvfb.log" 2>/dev/null | tr '\n' ' ')" >&2
            return 1
        fi
        sleep 0.1
    done
    exec 9>&-
    DISPLAY=:$(cat "$1/display")
    export DISPLAY
}
