#!/bin/sh
# The disc's autorun chooses between the disc's browser and one installed on the system: the
# installed one when it answers --version with the disc's version or a later one, compared
# number by number; the disc's otherwise, under whatever letter case the disc's names show in,
# and from a copy where the disc's files may not be run. Both browsers stand in as small
# scripts that say which was started, from which folder and with which arguments, so no display
# is needed.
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

# The stand-ins: the disc's browser, and an installed one that answers --version with $ANSWER
# and exit status $STATUS. Each started browser writes what it is, its folder and its
# arguments to $RESULT; with $STAY set it stays until ended, having written its pid to $STAY.
disc="$tmp/disc"
mkdir -p "$disc/discbrowser" "$disc/DB" "$tmp/bin" "$tmp/elsewhere"
cat >"$disc/discbrowser/discbrowser" <<'SCRIPT'
#!/bin/sh
printf 'disc\t%s\t%s\n' "$PWD" "$*" >"$RESULT"
if [ -n "${STAY:-}" ]; then
    echo $$ >"$STAY"
    exec sleep 60
fi
SCRIPT
chmod +x "$disc/discbrowser/discbrowser"
cat >"$tmp/bin/discbrowser" <<'SCRIPT'
#!/bin/sh
if [ "${1:-}" = --version ]; then
    [ -n "$ANSWER" ] && printf '%s\n' "$ANSWER"
    exit "$STATUS"
fi
printf 'installed\t%s\t%s\n' "$PWD" "$*" >"$RESULT"
SCRIPT
chmod +x "$tmp/bin/discbrowser"
disc_root=$(cd "$disc" && pwd -P)

# started DISC_VERSION ANSWER STATUS PATH [AUTORUN]: which browser the autorun (AUTORUN in the
# disc's root, by default autorun) of a disc of DISC_VERSION starts, asked from another folder
# with two arguments, given PATH: "disc" or "installed".
started()
{
    autorun=${5:-autorun}
    sed "s/^version='.*'\$/version='$1'/" "$AUTORUN" >"$disc/$autorun" && chmod +x "$disc/$autorun"
    rm -f "$tmp/result"
    (cd "$tmp/elsewhere" && env -i PATH="$4" RESULT="$tmp/result" ANSWER="$2" STATUS="$3" \
        HOME="$tmp" TMPDIR="$tmp" "$disc/$autorun" one "two words") >"$tmp/log" 2>&1
    status=$?
    rm -f "$disc/$autorun"
    if [ ! -f "$tmp/result" ]; then
        echo "nothing started (status $status): $(cat "$tmp/log")"
        return
    fi
    tab=$(printf '\t')
    IFS=$tab read -r which folder args <"$tmp/result"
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

# The disc's names as a system shows them where the disc has no Rock Ridge or Joliet names: in
# capitals, or in other mixes. The browser is found all the same.
# folder | program | the autorun's own name
while IFS='|' read -r folder program autorun; do
    [ -n "$folder" ] || continue
    mv "$disc/discbrowser" "$disc/$folder.tmp" && mv "$disc/$folder.tmp" "$disc/$folder" &&
        mv "$disc/$folder/discbrowser" "$disc/$folder/$program.tmp" &&
        mv "$disc/$folder/$program.tmp" "$disc/$folder/$program" || fail "cannot rename the disc's names"
    got=$(started 1.9 "" 0 /usr/bin:/bin "$autorun")
    expect_started "names $autorun, $folder/$program" "$got" disc
    # Back to the names it was made with.
    mv "$disc/$folder/$program" "$disc/$folder/discbrowser.tmp" &&
        mv "$disc/$folder/discbrowser.tmp" "$disc/$folder/discbrowser" &&
        mv "$disc/$folder" "$disc/discbrowser.tmp" && mv "$disc/discbrowser.tmp" "$disc/discbrowser" ||
        fail "cannot rename the disc's names back"
done <<'CASES'
DISCBROWSER|DISCBROWSER|AUTORUN
DiscBrowser|discbrowser|autorun
discbrowser|DISCBROWSER|Autorun
CASES

# A disc the system mounted without leave to run its files: the browser runs from a copy, and
# the copy goes when it ends.
chmod -x "$disc/discbrowser/discbrowser"
got=$(started 1.9 "" 0 /usr/bin:/bin)
expect_started "a disc whose files may not be run" "$got" disc
if ls -d "$tmp"/discbrowser.* >/dev/null 2>&1; then
    fail "the autorun left its copy of the browser behind"
fi

# Without the browser the autorun says so and ends with 127, as a shell does for a missing
# command.
mv "$disc/discbrowser/discbrowser" "$disc/discbrowser/gone"
got=$(started 1.9 "" 0 /usr/bin:/bin)
if echo "$got" | grep -q "nothing started (status 127): autorun: the disc's browser is missing"; then
    ok "no browser on the disc: status 127 and why"
else
    fail "no browser on the disc: $got"
fi
mv "$disc/discbrowser/gone" "$disc/discbrowser/discbrowser"
if [ -n "$(ls -A "$tmp/elsewhere")" ]; then
    fail "the autorun left files behind"
fi

# A signal that ends the autorun ends the browser it waits for (from its copy), which then
# leaves nothing behind; Ctrl-C too, which a program started in a script's background would
# ignore.
sed "s/^version='.*'\$/version='1.9'/" "$AUTORUN" >"$disc/autorun" && chmod +x "$disc/autorun"
for signal in TERM INT HUP; do
    rm -f "$tmp/stay"
    # A job in the background of this script would ignore SIGINT from the start.
    (cd "$disc" && exec env -i --default-signal=INT PATH=/usr/bin:/bin RESULT="$tmp/result" \
        HOME="$tmp" TMPDIR="$tmp" STAY="$tmp/stay" ./autorun) >"$tmp/log" 2>&1 &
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
    # The browser's end is the autorun's own end; what is left is looked at after it.
    if [ -z "$browser" ]; then
        fail "SIG$signal: the browser never started: $(cat "$tmp/log")"
    elif kill -0 "$browser" 2>/dev/null; then
        fail "SIG$signal: the browser still runs after the autorun ended (status $status)"
        kill "$browser"
    elif ls -d "$tmp"/discbrowser.* >/dev/null 2>&1; then
        fail "SIG$signal: the autorun left its copy of the browser behind"
    elif [ "$status" -le 128 ]; then
        fail "SIG$signal: the autorun ended with status $status, as if the browser had ended by itself"
    else
        ok "SIG$signal ends the autorun and its browser (status $status), nothing left behind"
    fi
done

finish
