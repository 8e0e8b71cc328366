#!/bin/sh
# The warm start from the disc with this build's autorun against an earlier one: both autoruns
# in turn on the same unpacked disc, every file already in the page cache, RUNS times each,
# with the system's Qt there and (where the script may make a mount namespace) hidden.
#
#   bench/warmstart.sh [BUILD_DIR] [RUNS] [COMMIT]
#
# BUILD_DIR defaults to build, RUNS to 31, COMMIT (whose tools/bundle/autorun.in is the earlier
# autorun) to 737ab2b, the last before the browser could run on the system's Qt. The earlier
# autorun is filled in as makebundle fills it; where the disc's names are as built, both start
# the browser of the same bundle, so the difference is what the autorun does before it.
set -u

BUILD=${1:-build}
RUNS=${2:-31}
COMMIT=${3:-737ab2b}
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
MKDISC="$BUILD/bin/mkdisc"
FIRSTFRAME=$(readlink -f "$BUILD/bench/firstframe")
DEMO="$BUILD/demo-disc"

for f in "$MKDISC" "$FIRSTFRAME"; do
    [ -x "$f" ] || { echo "warmstart: no $f; build first (cmake --build $BUILD)" >&2; exit 1; }
done

tmp=""
xvfb_pid=""
cleanup()
{
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    [ -n "$tmp" ] && { chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"; }
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
tmp=$(mktemp -d "${TMPDIR:-/tmp}/warmstart-bench.XXXXXX") || exit 1
mkdir -m 700 "$tmp/runtime"
mkdir "$tmp/empty"

"$MKDISC" --label DEMO_DISC "$DEMO" "$tmp/demo.iso" >"$tmp/mkdisc.log" 2>&1 || {
    cat "$tmp/mkdisc.log" >&2
    exit 1
}
xorriso -osirrox on -indev "$tmp/demo.iso" -extract / "$tmp/disc" >/dev/null 2>&1 || exit 1
chmod u+w "$tmp/disc"
# The earlier autorun, beside this one, filled in from this one's version and file list.
git -C "$SOURCE" show "$COMMIT:tools/bundle/autorun.in" >"$tmp/autorun.in" || exit 1
version=$(sed -n "s/^version='\(.*\)'\$/\1/p" "$tmp/disc/autorun")
files=$(cd "$tmp/disc/discbrowser" && find . -type f | sed 's|^\./||' | sort)
awk -v version="$version" -v files="$files" '
    { gsub(/@VERSION@/, version); gsub(/@BUNDLE_FILES@/, files); print }' "$tmp/autorun.in" \
    >"$tmp/disc/autorun-earlier"
chmod +x "$tmp/disc/autorun-earlier"

NAME=warmstart
. "$(dirname "$0")/xvfb.sh"
start_xvfb

hide=""
if unshare --mount --propagation private true 2>/dev/null; then
    hide="unshare --mount --propagation private sh $SOURCE/tests/e2e/hidesystem.sh $tmp/empty"
fi

# start AUTORUN [bare]: the first frame in ms of the disc's AUTORUN, started in its root.
start()
{
    h=""
    [ "${2:-}" = bare ] && h=$hide
    (cd "$tmp/disc" && env -i DISPLAY="$DISPLAY" HOME="$tmp" PATH=/usr/bin:/bin \
        XDG_RUNTIME_DIR="$tmp/runtime" LANG="${LANG:-C.UTF-8}" \
        $h "$FIRSTFRAME" --timeout-ms 60000 "./$1" 2>/dev/null) |
        awk '$1 == "FIRST_FRAME_MS" { print $2 }'
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

modes="system"
[ -n "$hide" ] && modes="system bare"
for mode in $modes; do
    start autorun $mode >/dev/null
    start autorun-earlier $mode >/dev/null
    : >"$tmp/now" && : >"$tmp/earlier"
    i=1
    while [ "$i" -le "$RUNS" ]; do
        start autorun $mode >>"$tmp/now"
        start autorun-earlier $mode >>"$tmp/earlier"
        i=$((i + 1))
    done
    case $mode in
    system) what="the system's Qt there" ;;
    bare) what="no Qt on the system" ;;
    esac
    printf '%-24s earlier autorun (%s): median %6.1f ms, best %6.1f ms; this one: median %6.1f ms, best %6.1f ms (%d runs each)\n' \
        "$what" "$COMMIT" "$(median <"$tmp/earlier")" "$(sort -n "$tmp/earlier" | head -n 1)" \
        "$(median <"$tmp/now")" "$(sort -n "$tmp/now" | head -n 1)" "$RUNS"
done
