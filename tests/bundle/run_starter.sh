#!/bin/sh
# The disc's starter, with a program and two files packed behind it as the bundle packs the
# browser and its fonts: it runs the program from memory, in the folder and with the arguments
# it was started with, tells it its own file and hands it the files, unpacked into memory,
# which the programs it starts do not get; the status is the program's. A packed program
# damaged on the way (a bad read from a disc) or missing is told, never run. With a runtime
# folder of the user's own, the unpacked program is kept there, one at most, and a later start
# of the same program runs it without unpacking; a copy anyone else could have written is not
# trusted.
#
#   run_starter.sh STARTER PACKPROGRAM PROBE
set -u

usage="usage: run_starter.sh STARTER PACKPROGRAM PROBE"
STARTER=${1:?$usage}
PACKPROGRAM=${2:?$usage}
PROBE=${3:?$usage}
NAME=starter
. "$(dirname "$0")/checks.sh"

mkdir -p "$tmp/disc/discbrowser" "$tmp/elsewhere"
packed="$tmp/disc/discbrowser/discbrowser"
printf 'the bold face' >"$tmp/b.ttf"
printf 'the book face' >"$tmp/a.ttf"
"$PACKPROGRAM" "$STARTER" "$PROBE" "$packed" "fonts/DejaVuSans.ttf=$tmp/a.ttf" \
    "fonts/DejaVuSans-Bold.ttf=$tmp/b.ttf" >/dev/null || { echo "starter: packing failed" >&2; exit 1; }
packed=$(cd "$tmp/disc/discbrowser" && pwd -P)/discbrowser

out=$(cd "$tmp/elsewhere" && env -u XDG_RUNTIME_DIR DISCBROWSER_PROGRAM=/somewhere/else "$packed" 7 "two words" 2>"$tmp/err")
status=$?
expected="program $packed
variable (none)
files variable (none)
file fonts/DejaVuSans.ttf the book face
file fonts/DejaVuSans-Bold.ttf the bold face
folder $(cd "$tmp/elsewhere" && pwd -P)
argument $packed
argument 7
argument two words"
if [ "$out" = "$expected" ] && [ "$status" -eq 7 ]; then
    ok "it runs the packed program where it was started, with its arguments, its own file and its files"
else
    fail "the packed program said (status $status, expected 7):
$out
$(cat "$tmp/err")
instead of:
$expected"
fi

# Run through a relative path and a link, as the autorun runs it: its own file is still the
# packed one, links resolved.
ln -s "$packed" "$tmp/elsewhere/link"
out=$(cd "$tmp/elsewhere" && env -u XDG_RUNTIME_DIR ./link 0 2>&1 | sed -n 's/^program //p')
[ "$out" = "$packed" ] && ok "started through a link, its own file is the packed one" ||
    fail "started through a link, it names $out as its own file"

# A byte of the packed program changed, as a scratched disc may give it; the file cut short.
size=$(wc -c <"$packed")
cp "$packed" "$tmp/damaged"
printf 'X' | dd of="$tmp/damaged" bs=1 seek=$((size - 5000)) conv=notrunc status=none
head -c $((size - 100)) "$packed" >"$tmp/short"
chmod +x "$tmp/damaged" "$tmp/short"
for bad in damaged short; do
    out=$(env -u XDG_RUNTIME_DIR "$tmp/$bad" 0 2>&1)
    status=$?
    if printf '%s\n' "$out" | grep -q '^program '; then
        fail "the $bad file ran: $out"
    elif [ "$status" -eq 127 ] && printf '%s\n' "$out" | grep -q '^discbrowser: '; then
        ok "the $bad file is refused: $out"
    else
        fail "the $bad file gave: $out (status $status)"
    fi
done

# The copy kept in the user's runtime folder.
runtime="$tmp/runtime"
mkdir -m 700 "$runtime"
copies() { find "$runtime" -name 'discbrowser-*' | wc -l; }
first=$(cd "$tmp/elsewhere" && XDG_RUNTIME_DIR="$runtime" "$packed" 0 2>&1 | sed -n 's/^program //p')
copy=$(find "$runtime" -name 'discbrowser-*')
if [ "$first" = "$packed" ] && [ "$(copies)" -eq 1 ] && [ "$(stat -c %a "$copy")" = 500 ]; then
    ok "the unpacked program is kept in the runtime folder, for its user alone and read-only"
else
    fail "after a start with a runtime folder: it said '$first', and the folder holds: $(ls -l "$runtime")"
fi
# The same program again, its frame damaged on the disc: the kept copy runs, nothing is unpacked.
cp "$tmp/damaged" "$tmp/disc/discbrowser/again" && chmod +x "$tmp/disc/discbrowser/again"
again=$(cd "$tmp/disc/discbrowser" && pwd -P)/again
out=$(XDG_RUNTIME_DIR="$runtime" "$again" 0 2>&1 | sed -n 's/^program //p')
[ "$out" = "$again" ] && ok "a later start runs the kept copy" || fail "a later start gave: $out"
# A copy anyone else could have written is not taken for the program: the damaged frame is
# unpacked, and refused.
chmod 700 "$copy"
out=$(XDG_RUNTIME_DIR="$runtime" "$again" 0 2>&1)
case $out in
discbrowser:*damaged*) ok "a kept copy that is writable is not trusted" ;;
*) fail "a writable kept copy was run: $out" ;;
esac
chmod 500 "$copy"
# Another program (another disc, another version) runs its own, and its copy takes the place
# of the first.
other_probe="$tmp/other-probe"
cp "$PROBE" "$other_probe" && printf 'another program' >>"$other_probe"
"$PACKPROGRAM" "$STARTER" "$other_probe" "$tmp/other" "fonts/DejaVuSans.ttf=$tmp/b.ttf" >/dev/null ||
    fail "packing another program failed"
out=$(XDG_RUNTIME_DIR="$runtime" "$tmp/other" 0 2>&1 | sed -n 's/^file //p')
if [ "$out" = "fonts/DejaVuSans.ttf the bold face" ] && [ "$(copies)" -eq 1 ] &&
    [ "$(find "$runtime" -name 'discbrowser-*')" != "$copy" ]; then
    ok "another program runs its own, and one copy is kept"
else
    fail "another program: '$out', and the folder holds: $(ls -l "$runtime")"
fi
# A runtime folder that others may enter is not used.
chmod 755 "$runtime"
rm -f "$runtime"/discbrowser-*
XDG_RUNTIME_DIR="$runtime" "$packed" 0 >/dev/null 2>&1
[ "$(copies)" -eq 0 ] && ok "a runtime folder open to others gets no copy" ||
    fail "a runtime folder open to others got a copy"

finish
