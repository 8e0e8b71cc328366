#!/bin/sh
# makestartuporder.sh BROWSER DISC [OUT]
#
# Writes the list of the functions that the disc's browser BROWSER (built, not yet stripped)
# runs from its start to its first frame, on the disc DISC, one symbol a line, the most used
# first: the order in which lld lays them out at the front of the program
# (--symbol-ordering-file), so that a start from a slow drive reads the code it needs in a few
# long runs instead of a page here and there across the whole file. OUT is
# tools/bundle/startup-order.txt by default. Run it again when Qt or the program's start changes
# much; names that no longer exist are passed by, so an old list only costs reads.
#
# The start runs once under callgrind on a private Xvfb display; the list is taken when the
# window is mapped.
set -eu
usage="usage: makestartuporder.sh BROWSER DISC [OUT]"
BROWSER=$(realpath "${1:?$usage}")
DISC=$(realpath "${2:?$usage}")
OUT=${3:-$(dirname "$0")/startup-order.txt}
NAME=makestartuporder

tmp=$(mktemp -d)
cleanup()
{
    [ -n "${app_pid:-}" ] && kill -9 "$app_pid" 2>/dev/null
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
. "$(dirname "$0")/../../bench/xvfb.sh"
start_xvfb

# No names demangled: the linker takes them as the object files spell them.
(cd "$DISC" && exec valgrind --tool=callgrind --demangle=no --dump-instr=no \
    --callgrind-out-file="$tmp/callgrind.out" "$BROWSER") >"$tmp/valgrind.log" 2>&1 &
app_pid=$!
# A start under callgrind is some fifty times slower.
tries=0
until xdotool search --onlyvisible --pid "$app_pid" >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ "$tries" -ge 1200 ] || ! kill -0 "$app_pid" 2>/dev/null; then
        cat "$tmp/valgrind.log" >&2
        echo "$NAME: the browser showed no window" >&2
        exit 1
    fi
    sleep 0.25
done
# The first frame follows the map at once; a moment more takes in its painting.
sleep 2
callgrind_control --dump "$app_pid" >/dev/null
kill -9 "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true
app_pid=""

python3 - "$tmp" "$BROWSER" "$OUT" <<'PY'
import glob, os, re, sys

tmp, browser, out = sys.argv[1:4]
cost = {}
# Callgrind writes one file per dump, each with its own compressed names: "(12) name" defines
# a name, "(12)" refers to one.
for dump in glob.glob(os.path.join(tmp, "callgrind.out*")):
    names = {"ob": {}, "fn": {}}

    def name_of(kind, text):
        m = re.match(r"\((\d+)\)(?: (.*))?$", text)
        if not m:
            return text
        if m.group(2) is not None:
            names[kind][m.group(1)] = m.group(2)
        return names[kind].get(m.group(1), "")

    ob = fn = None
    call_follows = False
    for line in open(dump, errors="replace"):
        line = line.rstrip("\n")
        if line.startswith("ob="):
            ob = name_of("ob", line[3:])
        elif line.startswith("fn="):
            fn = name_of("fn", line[3:])
        elif line.startswith(("cob=", "cfn=")):
            name_of(line[1:3], line[4:])
        elif line.startswith("calls="):
            # The next cost line is the whole cost of the call, not this function's own.
            call_follows = True
        elif line[:1].isdigit() or line[:1] in "+-*":
            if call_follows:
                call_follows = False
            elif fn and ob and os.path.realpath(ob) == browser:
                parts = line.split()
                if len(parts) >= 2:
                    cost[fn] = cost.get(fn, 0) + int(parts[1])

ordered = [f for f, c in sorted(cost.items(), key=lambda kv: -kv[1]) if c > 0]
with open(out, "w") as f:
    f.write("".join(name + "\n" for name in ordered))
print(f"makestartuporder: {len(ordered)} functions in {out}")
PY
