#!/bin/sh
# The browser that travels on a disc, away from the build: a copy of the disc-ready bundle in
# another folder, started with nothing of Qt in its environment and, where the test may make a
# mount namespace, on a desktop that never had Qt, ICU or libjpeg, nor the window's fonts (their
# names gone). Its window must look exactly as the build's own browser's on the same disc, and
# it must have mapped no Qt, ICU or libjpeg shared library (/proc/PID/maps).
#
#   run_bundle.sh DISCBROWSER BUNDLE DISC XSHOT LAYOUT PACKPROGRAM [OUT_DIR]
#
# DISCBROWSER is the build's browser, which draws the reference; BUNDLE the disc-ready bundle
# (build/lib/discbrowser/disc-bundle); DISC a disc folder, the demo disc; PACKPROGRAM the tool
# that packed the bundle's browser behind its starter, which takes it out again.
set -u

usage="usage: run_bundle.sh DISCBROWSER BUNDLE DISC XSHOT LAYOUT PACKPROGRAM [OUT_DIR]"
DISCBROWSER=${1:?$usage}
BUNDLE=${2:?$usage}
DISC=${3:?$usage}
XSHOT=${4:?$usage}
LAYOUT=${5:?$usage}
PACKPROGRAM=${6:?$usage}
OUT=${7:-.}
. "$(dirname "$0")/common.sh"

make_tmp bundle
[ -x "$DISCBROWSER" ] || die "no program at $DISCBROWSER"
[ -x "$BUNDLE/discbrowser/discbrowser" ] || die "no bundled browser in $BUNDLE"

# Nothing in the bundle points back at where it was made, the browser packed behind its starter
# taken out to be read too.
"$PACKPROGRAM" --unpack "$BUNDLE/discbrowser/discbrowser" "$tmp/unpacked-browser" ||
    die "no browser packed in $BUNDLE/discbrowser/discbrowser"
build_tree=$(cd "$(dirname "$DISCBROWSER")/.." && pwd -P)
source_tree=$(cd "$(dirname "$0")/../.." && pwd -P)
check "nothing in the bundle names the build tree" \
    sh -c "! grep -r -l -F '$build_tree' '$BUNDLE' '$tmp/unpacked-browser' >&2"
check "nothing in the bundle names the source tree" \
    sh -c "! grep -r -l -F '$source_tree/' '$BUNDLE' '$tmp/unpacked-browser' >&2"

copy="$tmp/elsewhere/bundle"
mkdir -p "$tmp/elsewhere" || die "cannot make $tmp/elsewhere"
cp -R "$BUNDLE" "$copy" || die "cannot copy the bundle"

start_xvfb
take_reference "$DISCBROWSER" "$DISC"

if can_hide_system; then
    echo "e2e: the system's Qt, ICU, libjpeg and window fonts are hidden from the bundled browser"
else
    echo "e2e: no mount namespace here: the bundled browser runs beside the system's Qt"
fi
start_bare "$DISC" hide "$copy/discbrowser/discbrowser"
wait_window
expect "the bundled browser's window is the build's, pixel for pixel" same_as "$tmp/reference.png"
shot bundled
check "it runs the copy, with no Qt, ICU or libjpeg shared library mapped" runs_alone "$app_pid" "$copy"
close_app

finish
