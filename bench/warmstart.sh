#!/bin/sh
# The warm start from the disc with this build's autorun against an earlier one: both autoruns
# in turn on the same unpacked disc, every file already in the page cache, RUNS times each,
# with the system's Qt there and (where the script may make a mount namespace) hidden.
#
#   bench/warmstart.sh [BUILD_DIR] [RUNS] [COMMIT]
#
# BUILD_DIR defaults to build, RUNS to 31, COMMIT (whose bundle/autorun.in is the earlier
# autorun) to 737ab2b, the last before the browser could run on the system's Qt. The earlier
# autorun is filled in as makebundle fills it; where the disc's names are as built, both start
# the browser of the same bundle, so the difference is what the autorun does before it.
set -u

BUILD=${1:-build}
RUNS=${2:-31}
COMMIT=${3:-737ab2b}
SOURCE=$(cd "$(dirname "$0")/.." && pwd)
NAME=warmstart
. "$(dirname "$0")/discstart.sh"

chmod u+w "$tmp/disc"
# The earlier autorun, beside this one, filled in from this one's version and file list.
# (bundle/ was tools/bundle/ before the static builds became projects of their own.)
git -C "$SOURCE" show "$COMMIT:bundle/autorun.in" >"$tmp/autorun.in" 2>/dev/null ||
    git -C "$SOURCE" show "$COMMIT:tools/bundle/autorun.in" >"$tmp/autorun.in" || exit 1
version=$(sed -n "s/^version='\(.*\)'\$/\1/p" "$tmp/disc/autorun")
files=$(cd "$tmp/disc/discbrowser" && find . -type f | sed 's|^\./||' | sort)
awk -v version="$version" -v files="$files" '
    { gsub(/@VERSION@/, version); gsub(/@BUNDLE_FILES@/, files); print }' "$tmp/autorun.in" \
    >"$tmp/disc/autorun-earlier"
chmod +x "$tmp/disc/autorun-earlier"

# ms AUTORUN [bare]: the first frame in ms of the disc's AUTORUN, started in its root.
ms() { start "$tmp/disc" "$tmp/home" /usr/bin:/bin "${2:-}" "$1" | cut -d' ' -f1; }

modes="system"
[ -n "$without_qt" ] && modes="system bare"
for mode in $modes; do
    ms autorun $mode >/dev/null
    ms autorun-earlier $mode >/dev/null
    : >"$tmp/now" && : >"$tmp/earlier"
    i=1
    while [ "$i" -le "$RUNS" ]; do
        ms autorun $mode >>"$tmp/now"
        ms autorun-earlier $mode >>"$tmp/earlier"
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
