#!/bin/sh
# The catalogue's tests built as the disc's browser for a system's Qt is built, with ICU's
# functions taken from whatever ICU the system has (tools/bundle/systemicu.cpp): the program
# links no ICU library, and every test passes on the system's ICU; with the system's ICU hidden,
# on the disc's own ICU beside the program (its cut-down data, in icu/ one folder up); and with
# no ICU at all the program ends with the loader's 127 and says why.
#
#   run_systemicu.sh CATALOGUE_TESTS TRIMMED_DIR
#
# CATALOGUE_TESTS is that build of the catalogue's tests; TRIMMED_DIR holds the disc's cut-down
# libicudata (tools/bundle/trimicudata.cmake).
set -u

usage="usage: run_systemicu.sh CATALOGUE_TESTS TRIMMED_DIR"
TESTS=${1:?$usage}
TRIMMED=${2:?$usage}
HIDE_SYSTEM="$(cd "$(dirname "$0")/../e2e" && pwd)/hidesystem.sh"

NAME=systemicu
. "$(dirname "$0")/checks.sh"

if LD_TRACE_LOADED_OBJECTS=1 "$TESTS" 2>&1 | grep -q libicu; then
    fail "the program links an ICU library: $(LD_TRACE_LOADED_OBJECTS=1 "$TESTS" | grep libicu)"
else
    ok "the program links no ICU library"
fi

if "$TESTS" --gtest_brief=1 >"$tmp/system.log" 2>&1; then
    ok "the catalogue's tests pass on the system's ICU"
else
    tail -n 30 "$tmp/system.log" >&2
    fail "the catalogue's tests on the system's ICU"
fi

if unshare --mount --propagation private true 2>/dev/null; then
    # The program one folder down, the disc's ICU in icu/ beside that folder: the system's
    # libicuuc and libicui18n, copied before they are hidden, with the cut-down data.
    mkdir -p "$tmp/disc/bin" "$tmp/disc/icu" "$tmp/empty" "$tmp/none/bin"
    cp "$TESTS" "$tmp/disc/bin/" && cp "$TESTS" "$tmp/none/bin/" || exit 1
    data=$(ls "$TRIMMED"/libicudata.so.* | head -n 1)
    major=${data##*.so.}
    for name in libicuuc libicui18n; do
        system=$(ls /usr/lib/*/"$name.so.$major" /usr/lib64/"$name.so.$major" \
            /usr/lib/"$name.so.$major" 2>/dev/null | head -n 1)
        cp -L "$system" "$tmp/disc/icu/$name.so.$major" || exit 1
    done
    cp "$data" "$tmp/disc/icu/" || exit 1
    program=$tmp/disc/bin/$(basename "$TESTS")
    # Left out: the test that writes its fixtures in KOI8-R through ICU, a converter the
    # browser never opens and the cut-down data rightly lacks.
    if unshare --mount --propagation private sh "$HIDE_SYSTEM" "$tmp/empty" "$program" \
        --gtest_brief=1 --gtest_filter=-TextDecodingTest.TellsKoi8rFromWindows1251 \
        >"$tmp/disc.log" 2>&1; then
        ok "with the system's ICU hidden, the catalogue's tests pass on the disc's"
    else
        tail -n 30 "$tmp/disc.log" >&2
        fail "the catalogue's tests on the disc's ICU"
    fi
    unshare --mount --propagation private sh "$HIDE_SYSTEM" "$tmp/empty" \
        "$tmp/none/bin/$(basename "$TESTS")" >"$tmp/none.log" 2>&1
    status=$?
    if [ "$status" -eq 127 ] && grep -q "no ICU library" "$tmp/none.log"; then
        ok "with no ICU at all, status 127: $(grep "no ICU library" "$tmp/none.log")"
    else
        fail "with no ICU at all, status $status: $(tail -n 3 "$tmp/none.log")"
    fi
else
    echo "systemicu: no mount namespace here: the system's ICU cannot be hidden, not tried"
fi

finish
