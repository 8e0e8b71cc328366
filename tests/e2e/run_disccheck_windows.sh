#!/bin/sh
# disccheck.exe, under Wine, prints the same catalogue as disccheck (--json, UTF-8 bytes for
# bytes) on the demo disc and on a disc of Cyrillic titles and folder names written in
# Windows-1251 and in UTF-8, in a Russian and an English locale, where the order of the titles
# differs; and reports the same problems, by the same relative paths.
#
#   run_disccheck_windows.sh DISCCHECK DISCCHECK_EXE DEMO_DISC
set -u

usage="usage: run_disccheck_windows.sh DISCCHECK DISCCHECK_EXE DEMO_DISC"
DISCCHECK=${1:?$usage}
DISCCHECK_EXE=${2:?$usage}
DEMO=${3:?$usage}
NAME=disccheck-windows
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../bundle/checks.sh"
WINE="$here/../support/wine.sh"

[ -x "$DISCCHECK" ] || { echo "$NAME: no $DISCCHECK" >&2; exit 1; }
[ -f "$DISCCHECK_EXE" ] || { echo "$NAME: no $DISCCHECK_EXE; build the windows target" >&2; exit 1; }

# A disc whose titles and folder names are Cyrillic: one file of lines in Windows-1251, one in
# UTF-8, the folders named in UTF-8 as a Linux disc holds them (Joliet hands them to Windows
# in UTF-16).
cyrillic="$tmp/cyrillic"
mkdir -p "$cyrillic/DB"
printf '%s\n' "Игры" "Мелодии" "Картинки" "Видео" "Инструкции" "Программы" "Статьи" \
    "Java-игры" "" "" "" "" "" >"$cyrillic/DB/Menu.mob.utf8"
for f in dbsoft dbinstruktion dbMIDI dbArticles; do : >"$cyrillic/DB/$f.mob"; done
printf 'Об инструкциях\n' >"$cyrillic/DB/AboutManual.mob"
printf 'О мелодиях\n' >"$cyrillic/DB/AboutMIDI.mob"
iconv -f UTF-8 -t WINDOWS-1251 "$cyrillic/DB/Menu.mob.utf8" >"$cyrillic/DB/Menu.mob" &&
    rm "$cyrillic/DB/Menu.mob.utf8" || { echo "$NAME: iconv failed" >&2; exit 1; }
{
    printf '1@Ёлка и ель@ёлка@Ёлки растут в лесу.\r\n'
    printf '1@Еж в тумане@ёж@Про ежа.\r\n'
    printf '1@ЯБЛОКО@яблоко@Про яблоко.\r\n'
    printf '1@арбуз@арбуз@Про арбуз.\r\n'
    printf '1@Zebra@zebra@A zebra.\r\n'
} | iconv -f UTF-8 -t WINDOWS-1251 >"$cyrillic/DB/dbjava.mob" || { echo "$NAME: iconv failed" >&2; exit 1; }
printf '4@Калинка@калинка@Народная песня.\n4@Берёзка@берёзка@Хоровод.\n' >"$cyrillic/DB/dbMIDI.mob"
for folder in ёлка ёж яблоко арбуз zebra; do
    mkdir -p "$cyrillic/Data/Java/Data/$folder"
    : >"$cyrillic/Data/Java/Data/$folder/game.jar"
done
for folder in калинка берёзка; do mkdir -p "$cyrillic/Data/MIDI/classical midis/$folder"; done

export DISCBROWSER_WINEPREFIX="${DISCBROWSER_WINEPREFIX:-$(cd "$(dirname "$DISCCHECK_EXE")/.." && pwd)/wineprefix}"
# compare NAME DISC LOCALE ARGS...: both programs' output and status alike.
compare()
{
    what=$1
    disc=$2
    locale=$3
    shift 3
    LC_ALL=$locale LANG=$locale "$DISCCHECK" "$@" "$disc" >"$tmp/linux.out" 2>"$tmp/linux.err"
    linux=$?
    windows_disc=$(WINEPREFIX=$DISCBROWSER_WINEPREFIX WINEDEBUG=-all winepath -w "$disc" 2>/dev/null) ||
        windows_disc=$disc
    LC_ALL=$locale LANG=$locale sh "$WINE" "$DISCCHECK_EXE" "$@" "$windows_disc" \
        >"$tmp/windows.out" 2>"$tmp/windows.err"
    windows=$?
    # A Windows program ends its lines with CR LF only if it writes text mode: the JSON is bytes.
    if [ "$linux" -ne "$windows" ]; then
        fail "$what: status $linux on Linux, $windows on Windows: $(cat "$tmp/windows.err")"
    elif ! cmp -s "$tmp/linux.out" "$tmp/windows.out"; then
        fail "$what: the output differs: $(diff "$tmp/linux.out" "$tmp/windows.out" | head -n 8)"
    elif [ ! -s "$tmp/linux.out" ]; then
        fail "$what: nothing printed"
    else
        ok "$what: the same $(wc -c <"$tmp/linux.out") bytes, status $linux"
    fi
}

for locale in ru_RU.UTF-8 en_US.UTF-8; do
    compare "demo disc, --json, $locale" "$DEMO" "$locale" --json
    compare "Cyrillic disc, --json, $locale" "$cyrillic" "$locale" --json
    compare "Cyrillic disc, --summary, $locale" "$cyrillic" "$locale" --summary
    compare "Cyrillic disc, the report, $locale" "$cyrillic" "$locale"
done
# The order of a Russian reader and an English one differ, and each program follows its own.
LC_ALL=ru_RU.UTF-8 LANG=ru_RU.UTF-8 "$DISCCHECK" --json "$cyrillic" >"$tmp/ru.json"
LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8 "$DISCCHECK" --json "$cyrillic" >"$tmp/en.json"
if cmp -s "$tmp/ru.json" "$tmp/en.json"; then
    fail "the Russian and English orders of the Cyrillic disc are the same: the test shows nothing"
else
    ok "the Russian and English orders of the Cyrillic disc differ"
fi

finish
