#!/bin/sh
# The disc's autorun chooses between the disc's browser and one installed on the system: the
# installed one when it answers --version with the disc's version or a later one, compared
# number by number; the disc's otherwise. Both stand in as small scripts that say which was
# started, from which folder and with which arguments, so no display is needed.
#
#   run_autorun.sh AUTORUN DISCBROWSER
#
# AUTORUN is the bundle's autorun as the build made it; DISCBROWSER the build's browser, whose
# version the autorun must carry.
set -u

usage="usage: run_autorun.sh AUTORUN DISCBROWSER"
AUTORUN=${1:?$usage}
DISCBROWSER=${2:?$usage}

NAME=autorun
. "$(dirname "$0")/checks.sh"

[ -x "$AUTORUN" ] || { echo "autorun: no autorun at $AUTORUN" >&2; exit 1; }

ours=$("$DISCBROWSER" --version) || { echo "autorun: $DISCBROWSER --version failed" >&2; exit 1; }
carried=$(sed -n "s/^version='\\(.*\\)'\$/\\1/p" "$AUTORUN")
if [ "discbrowser $carried" = "$ours" ]; then
    ok "the autorun carries the browser's version, $carried"
else
    fail "the autorun carries version '$carried', the browser says '$ours'"
fi

# The stand-ins: the disc's browser on its own Qt and its copy for the system's Qt, and an
# installed one that answers --version with $ANSWER and exit status $STATUS. Each started
# browser writes what it is, its folder and its arguments to $RESULT; with $STAY set it stays
# until ended, having written its pid to $STAY. The copy for the system's Qt, started with
# --check-qt, ends at once with status $QT unless that is 0: 3 as where that Qt cannot show
# the window, 127 as where the loader misses a library.
disc="$tmp/disc"
mkdir -p "$disc/discbrowser/system-qt" "$disc/DB" "$tmp/bin" "$tmp/elsewhere"
for which in disc:discbrowser disc-on-system-qt:system-qt/discbrowser; do
    cat >"$disc/discbrowser/${which#*:}" <<SCRIPT
#!/bin/sh
if [ "\${1:-}" = --check-qt ]; then
    [ "\$QT" = 0 ] || exit "\$QT"
    shift
fi
echo "${which%%:*} \$PWD \$*" >"\$RESULT"
if [ -n "\${STAY:-}" ]; then
    echo \$\$ >"\$STAY"
    exec sleep 60
fi
SCRIPT
    chmod +x "$disc/discbrowser/${which#*:}"
done
cat >"$tmp/bin/discbrowser" <<'SCRIPT'
#!/bin/sh
if [ "${1:-}" = --version ]; then
    [ -n "$ANSWER" ] && printf '%s\n' "$ANSWER"
    exit "$STATUS"
fi
echo "installed $PWD $*" >"$RESULT"
SCRIPT
chmod +x "$tmp/bin/discbrowser"
disc_root=$(cd "$disc" && pwd)

# started DISC_VERSION ANSWER STATUS PATH [QT [LIBRARY_PATH]]: which browser the autorun of a
# disc of DISC_VERSION starts, asked from another folder with two arguments, given PATH and
# LD_LIBRARY_PATH, where the disc's browser on the system's Qt ends at once with QT (3 unless
# given) or runs when QT is 0.
started()
{
    sed "s/^version='.*'\$/version='$1'/" "$AUTORUN" >"$disc/autorun" && chmod +x "$disc/autorun"
    rm -f "$tmp/result"
    (cd "$tmp/elsewhere" && env -i PATH="$4" RESULT="$tmp/result" ANSWER="$2" STATUS="$3" \
        HOME="$tmp" TMPDIR="$tmp" DISC_ROOT="$disc_root" QT="${5:-3}" \
        LD_LIBRARY_PATH="${6:-}" "$disc/autorun" one "two words") >"$tmp/log" 2>&1
    if [ ! -f "$tmp/result" ]; then
        echo "nothing started: $(cat "$tmp/log")"
        return
    fi
    read -r which folder args <"$tmp/result"
    if [ "$folder" != "$disc_root" ] || [ "$args" != "one two words" ]; then
        echo "$which, but in $folder with '$args'"
        return
    fi
    echo "$which"
}

# expect_started WHAT GOT EXPECTED: the case WHAT started GOT, which must be EXPECTED.
expect_started()
{
    if [ "$2" = "$3" ]; then ok "$1: $2"; else fail "$1: $2, not $3"; fi
}

with_installed="$tmp/bin:/usr/bin:/bin"
# disc's version | the installed one's answer | its status | the browser started
while IFS='|' read -r version answer status expected; do
    [ -n "$version" ] || continue
    got=$(started "$version" "$answer" "$status" "$with_installed")
    expect_started "disc $version, installed answers '$answer' (status $status)" "$got" "$expected"
done <<'CASES'
1.9|discbrowser 1.9|0|installed
1.9|discbrowser 1.10|0|installed
1.9|discbrowser 1.9.1|0|installed
1.9|discbrowser 1.9.0|0|installed
1.9.0|discbrowser 1.9|0|installed
1.9|discbrowser 2|0|installed
10.0|discbrowser 10.0.0|0|installed
1.9|discbrowser 1.8|0|disc
1.9|discbrowser 1.8.99|0|disc
1.9|discbrowser 1|0|disc
1.10|discbrowser 1.9|0|disc
10.0|discbrowser 9.99|0|disc
1.9.1|discbrowser 1.9|0|disc
1.9|discbrowser 2.0-beta|0|disc
1.9|discbrowser 2..0|0|disc
1.9|discbrowser .2|0|disc
1.9|otherbrowser 2.0|0|disc
1.9|discbrowser|0|disc
1.9||0|disc
1.9|discbrowser 2.0|1|disc
CASES

got=$(started 1.9 "" 0 /usr/bin:/bin)
if [ "$got" = disc ]; then
    ok "none installed: disc"
elif command -v discbrowser >/dev/null 2>&1; then
    echo "autorun: a browser is installed here ($(command -v discbrowser)):" \
        "the case without one is not tried"
else
    fail "none installed: $got, not disc"
fi

# Where the system's Qt can show the window, the disc's browser runs on it; an installed
# browser of the disc's version still comes first.
while IFS='|' read -r path qt expected; do
    [ -n "$path" ] || continue
    got=$(started 1.9 "discbrowser 1.9" 0 "$path" "$qt")
    expect_started "PATH $path, the system's Qt answers $qt" "$got" "$expected"
done <<CASES
/usr/bin:/bin|0|disc-on-system-qt
/usr/bin:/bin|3|disc
/usr/bin:/bin|127|disc
$with_installed|0|installed
CASES

# Which Qt the autorun finds, by the names of its libraries: folders on LD_LIBRARY_PATH, where
# the loader looks before the system's own folders, hold stand-ins for a system's Qt libraries.
qt_built=$(sed -n "s/^qt_built='\(.*\)'\$/\1/p" "$AUTORUN")
qt_libraries=$(sed -n "s/^qt_libraries='\(.*\)'\$/\1/p" "$AUTORUN")
# fake_qt NAME VERSION [LEFT_OUT]: a folder of empty stand-ins of the browser's Qt libraries,
# named as Qt VERSION names them, all but LEFT_OUT.
fake_qt()
{
    mkdir -p "$tmp/qt/$1"
    for library in $qt_libraries; do
        [ "$library" = "${3:-}" ] && continue
        : >"$tmp/qt/$1/$library.${2#*.}"
        ln -sf "$library.${2#*.}" "$tmp/qt/$1/$library"
    done
    echo "$tmp/qt/$1"
}
major=${qt_built%%.*}
minor=${qt_built#*.}
same=$(fake_qt same "$qt_built.0")
later=$(fake_qt later "$major.$((minor + 5)).1")
older=$(fake_qt older "$major.$((minor - 1)).9")
next_major=$(fake_qt next-major "$((major + 1)).0.0")
without_core=$(fake_qt without-core "$qt_built.0" libQt6Core.so.6)
without_widgets=$(fake_qt without-widgets "$qt_built.0" libQt6Widgets.so.6)
# LD_LIBRARY_PATH | the browser started
while IFS='|' read -r library_path expected; do
    got=$(started 1.9 "" 0 /usr/bin:/bin 0 "$library_path")
    expect_started "Qt $qt_built built, LD_LIBRARY_PATH '$library_path'" "$got" "$expected"
done <<CASES
$same|disc-on-system-qt
$later|disc-on-system-qt
$older:$later|disc
$older|disc
$next_major|disc
$without_widgets|disc
$without_core:$later|disc-on-system-qt
$tmp/qt/none:$same|disc-on-system-qt
CASES
if [ -n "$(ls -A "$tmp/elsewhere")" ] || ls -d "$tmp"/discbrowser.* >/dev/null 2>&1; then
    fail "the autorun left files behind"
fi

# A signal that ends the autorun ends the browser it waits for, which then leaves nothing
# behind; Ctrl-C too, which a program started in a script's background would ignore.
sed "s/^version='.*'\$/version='1.9'/" "$AUTORUN" >"$disc/autorun" && chmod +x "$disc/autorun"
for signal in TERM INT HUP; do
    rm -f "$tmp/stay"
    # A job in the background of this script would ignore SIGINT from the start.
    (cd "$disc" && exec env -i --default-signal=INT PATH=/usr/bin:/bin RESULT="$tmp/result" \
        HOME="$tmp" TMPDIR="$tmp" DISC_ROOT="$disc_root" QT=0 STAY="$tmp/stay" ./autorun) \
        >"$tmp/log" 2>&1 &
    autorun=$!
    tries=0
    until [ -s "$tmp/stay" ] || [ "$tries" -ge 100 ]; do
        sleep 0.05
        tries=$((tries + 1))
    done
    browser=$(cat "$tmp/stay" 2>/dev/null)
    kill -$signal "$autorun"
    wait "$autorun"
    status=$?
    sleep 0.1
    if [ -z "$browser" ]; then
        fail "SIG$signal: the browser never started: $(cat "$tmp/log")"
    elif kill -0 "$browser" 2>/dev/null; then
        fail "SIG$signal: the browser still runs after the autorun ended (status $status)"
        kill "$browser"
    elif ls -d "$tmp"/discbrowser.* >/dev/null 2>&1; then
        fail "SIG$signal: the autorun left its folder of links behind"
    elif [ "$status" -le 128 ]; then
        fail "SIG$signal: the autorun ended with status $status, as if the browser had ended by itself"
    else
        ok "SIG$signal ends the autorun and its browser (status $status), nothing left behind"
    fi
done

finish
