# start_xvfb: a private X display for a benchmark, 1024 x 768 and 24 bits deep, in DISPLAY, its
# server's pid in xvfb_pid. Sourced; the benchmark has set NAME (for messages) and made $tmp.
. "$(dirname "$0")/../tests/support/xvfb.sh"
start_xvfb()
{
    private_xvfb "$tmp" || { echo "$NAME: Xvfb did not start" >&2; exit 1; }
}
