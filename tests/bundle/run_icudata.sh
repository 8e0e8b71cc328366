#!/bin/sh
# The disc's cut-down ICU data against the system's full data: every collation and converter
# it keeps answers as the full data does; the catalogue's tests pass on it; and disccheck
# reports and loads the demo disc alike on both, in the C, Russian, English and German locales.
#
#   run_icudata.sh ICUANSWERS TRIMMED_DIR CATALOGUE_TESTS DISCCHECK DISC
#
# TRIMMED_DIR holds the cut-down libicudata under the name the loader asks for, and the lists
# of the collations and converters it keeps (bundle/trimicudata.cmake). A program finds
# it there through LD_LIBRARY_PATH, before the system's.
set -u

usage="usage: run_icudata.sh ICUANSWERS TRIMMED_DIR CATALOGUE_TESTS DISCCHECK DISC"
ICUANSWERS=${1:?$usage}
TRIMMED=${2:?$usage}
CATALOGUE_TESTS=${3:?$usage}
DISCCHECK=${4:?$usage}
DISC=${5:?$usage}

NAME=icudata
. "$(dirname "$0")/checks.sh"

library=$(ls "$TRIMMED"/libicudata.so.* 2>/dev/null | head -n 1)
[ -f "$library" ] || { echo "icudata: no cut-down libicudata in $TRIMMED" >&2; exit 1; }
for list in collation-locales.txt converters.txt; do
    [ -s "$TRIMMED/$list" ] || { echo "icudata: no $list in $TRIMMED" >&2; exit 1; }
done

# uses_trimmed PROGRAM: the loader, asked as ldd asks it, resolves PROGRAM's libicudata to the
# cut-down one.
uses_trimmed()
{
    LD_LIBRARY_PATH=$TRIMMED LD_TRACE_LOADED_OBJECTS=1 "$1" 2>/dev/null |
        grep -q "libicudata[^ ]* => $TRIMMED/"
}

# Every collation the data keeps, the same with the countries a desktop's locale names, and the
# converter the catalogue is read with, under the name the code opens it by.
set --
while IFS= read -r locale; do
    [ -n "$locale" ] && set -- "$@" --collation "$locale"
done <"$TRIMMED/collation-locales.txt"
for locale in ru_RU uk_UA be_BY bg_BG sr_RS sr_Latn_RS de_DE de_AT de@collation=phonebook \
    en_US en_GB fr_FR es_ES es@collation=traditional pl_PL cs_CZ sv_SE fi_FI tr_TR el_GR; do
    set -- "$@" --collation "$locale"
done
while IFS= read -r converter; do
    [ -n "$converter" ] && set -- "$@" --converter "$converter"
done <"$TRIMMED/converters.txt"
set -- "$@" --converter windows-1251 --converter UTF-8

"$ICUANSWERS" "$@" >"$tmp/full.txt" || fail "icuanswers on the full data"
LD_LIBRARY_PATH=$TRIMMED "$ICUANSWERS" "$@" >"$tmp/trimmed.txt" ||
    fail "icuanswers on the cut-down data"
if head -n 1 "$tmp/trimmed.txt" | grep -q -F "data $TRIMMED/"; then
    ok "icuanswers ran on the cut-down data"
else
    fail "icuanswers did not run on the cut-down data: $(head -n 1 "$tmp/trimmed.txt")"
fi
if head -n 1 "$tmp/full.txt" | grep -q -F "data $TRIMMED/"; then
    fail "icuanswers ran on the cut-down data where it should have had the system's"
fi
tail -n +2 "$tmp/full.txt" >"$tmp/full-answers.txt"
tail -n +2 "$tmp/trimmed.txt" >"$tmp/trimmed-answers.txt"
if [ -s "$tmp/full-answers.txt" ] && cmp -s "$tmp/full-answers.txt" "$tmp/trimmed-answers.txt"; then
    collations=$(grep -c '^collation' "$tmp/full.txt")
    converters=$(grep -c '^converter' "$tmp/full.txt")
    ok "$collations collations and $converters converters answer as on the full data"
else
    fail "the cut-down data answers otherwise than the full data:"
    diff "$tmp/full-answers.txt" "$tmp/trimmed-answers.txt" | head -n 20 >&2
fi
# A language whose collation it leaves out falls back to the default order, not to an error.
if LD_LIBRARY_PATH=$TRIMMED "$ICUANSWERS" --collation ja | grep -q '^collation ja: from root'; then
    ok "a collation left out falls back to the root order"
else
    fail "a collation left out does not fall back to the root order"
fi

for program in "$CATALOGUE_TESTS" "$DISCCHECK"; do
    if uses_trimmed "$program"; then
        ok "$(basename "$program") loads the cut-down data"
    else
        fail "$(basename "$program") does not load the cut-down data from $TRIMMED"
    fi
done

# Left out: the test that writes its fixtures in KOI8-R through ICU, a converter the browser
# never opens and the cut-down data rightly lacks; telling KOI8-R needs no data of its own.
for lang in C ru_RU.UTF-8 en_US.UTF-8 de_DE.UTF-8; do
    if LD_LIBRARY_PATH=$TRIMMED LANG=$lang LC_ALL= LC_COLLATE= "$CATALOGUE_TESTS" \
        --gtest_filter=-TextDecodingTest.TellsKoi8rFromWindows1251 >"$tmp/catalogue.log" 2>&1; then
        ok "LANG=$lang: the catalogue's tests pass on the cut-down data"
    else
        tail -n 30 "$tmp/catalogue.log" >&2
        fail "LANG=$lang: the catalogue's tests fail on the cut-down data"
    fi
    for mode in report --json; do
        if [ "$mode" = report ]; then set -- "$DISC"; else set -- --json "$DISC"; fi
        LANG=$lang LC_ALL= LC_COLLATE= "$DISCCHECK" "$@" >"$tmp/full.out" 2>&1
        full_status=$?
        LD_LIBRARY_PATH=$TRIMMED LANG=$lang LC_ALL= LC_COLLATE= "$DISCCHECK" "$@" \
            >"$tmp/trimmed.out" 2>&1
        trimmed_status=$?
        if [ "$full_status" -eq "$trimmed_status" ] &&
            cmp -s "$tmp/full.out" "$tmp/trimmed.out"; then
            ok "LANG=$lang: disccheck's $mode (status $full_status) is the same on both"
        else
            fail "LANG=$lang: disccheck's $mode differs:" \
                "status $full_status on the full data, $trimmed_status on the cut-down"
            diff "$tmp/full.out" "$tmp/trimmed.out" | head -n 10 >&2
        fi
    done
done

finish
