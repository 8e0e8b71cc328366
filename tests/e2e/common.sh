# What the end-to-end tests share: a private Xvfb display, bounded waits, checks that record a
# failure and go on, questions to the screen through xshot, and where the window's controls lie.
# Sourced by a test after it has set XSHOT (tests/e2e/xshot), LAYOUT (the window's layout, which
# the build writes with tools/layoutjson) and OUT (where screenshots go).
#
# There is no window manager: windows land where they ask to be, and the keyboard focus is
# given to them by hand.

# Every wait polls this often, at most this many times; no single tool call may take longer
# than STEP seconds.
POLL=0.1
TRIES=100
STEP=10

. "$(dirname "$0")/../../scripts/lib/xvfb.sh"

# The amber of the selection mark and the sub-item bar.
AMBER="251,197,6"

tmp=""
xvfb_pid=""
app_pid=""
failures=0

cleanup()
{
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$app_pid" ] && wait "$app_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null
    # Files extracted from a disc image come read-only.
    [ -n "$tmp" ] && { chmod -R u+w "$tmp" 2>/dev/null; rm -rf "$tmp"; }
}
trap cleanup EXIT
trap 'echo "e2e: interrupted" >&2; exit 1' INT TERM HUP

die()
{
    echo "e2e: FAIL: $*" >&2
    if [ -n "$xvfb_pid" ] && [ -n "${DISPLAY:-}" ]; then
        timeout "$STEP" "$XSHOT" --save "$OUT/failure.png" >/dev/null 2>&1 &&
            echo "e2e: the screen at the failure: $OUT/failure.png" >&2
        # What else shows: an error box of another name, a crash dialog.
        timeout "$STEP" xdotool search --onlyvisible --name '.' getwindowname %@ 2>/dev/null |
            sed 's/^/e2e: a window on the screen: /' >&2
    fi
    [ -n "$tmp" ] && [ -s "$tmp/app.log" ] && sed 's/^/e2e: discbrowser: /' "$tmp/app.log" >&2
    [ -n "$tmp" ] && [ -s "$tmp/xvfb.log" ] && tail -n 5 "$tmp/xvfb.log" | sed 's/^/e2e: Xvfb: /' >&2
    exit 1
}

check()
{
    # check DESCRIPTION CONDITION...: records a failure and goes on, so that one run shows all.
    what=$1
    shift
    if "$@"; then
        echo "e2e: ok: $what"
    else
        echo "e2e: FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}

# wait_for DESCRIPTION COMMAND...: polls COMMAND until it succeeds, or dies after TRIES polls.
wait_for()
{
    what=$1
    shift
    n=0
    until "$@"; do
        n=$((n + 1))
        [ "$n" -ge "$TRIES" ] && die "timed out waiting for $what"
        sleep "$POLL"
    done
}

# expect DESCRIPTION COMMAND...: the state COMMAND tests must come about, after an event that the
# program handles in its own time.
expect()
{
    wait_for "$@"
    echo "e2e: ok: $1"
}

# finish: the test's verdict.
finish()
{
    if [ "$failures" -ne 0 ]; then
        echo "e2e: $failures check(s) failed; screenshots in $OUT" >&2
        exit 1
    fi
    echo "e2e: all checks passed"
}

# The window's layout, read from the program's own table: WIN_X, WIN_Y, WIN_W and WIN_H, the
# window where it opens on a screen with room for it (as Xvfb's is); and for each control NAME
# (Label7, Image5, ...), NAME_x, NAME_y, NAME_w and NAME_h, its place within its parent, and
# NAME_X and NAME_Y, its top-left corner on the screen.
[ -r "${LAYOUT:-}" ] || die "no window layout at ${LAYOUT:-(none given)}"
layout=$(/usr/bin/python3 -c '
import json, re, sys
layout = json.load(open(sys.argv[1]))
w = layout["window"]
print("WIN_X=%d WIN_Y=%d WIN_W=%d WIN_H=%d" % (w["x"], w["y"], w["width"], w["height"]))
for name, c in layout["controls"].items():
    if not re.fullmatch(r"[A-Za-z][A-Za-z0-9]*", name):
        sys.exit("not a name the tests can use: " + name)
    print(" ".join("%s_%s=%d" % (name, field, value) for field, value in (
        ("x", c["x"]), ("y", c["y"]), ("w", c["width"]), ("h", c["height"]),
        ("X", w["x"] + c["windowX"]), ("Y", w["y"] + c["windowY"]))))
' "$LAYOUT") || die "cannot read the window layout $LAYOUT"
eval "$layout"

# place NAME FIELD: one of the numbers above, for a control whose name is made up (Label$k).
place() { eval "echo \${${1}_$2}"; }

# Panel1's top-left corner on the screen: most of what the tests look at lies on it.
P1_X=$Panel1_X
P1_Y=$Panel1_Y

# The 2-pixel pen of the frames and of the sub-item bar.
PEN=2

xdo() { timeout "$STEP" xdotool "$@"; }

# count RECT COLOUR TOLERANCE: the number of screen pixels in RECT near COLOUR.
count() { timeout "$STEP" "$XSHOT" --count "$1,$2,$3"; }

at_least() { [ "$1" -ge "$2" ]; }
at_most() { [ "$1" -le "$2" ]; }

# rect X Y W H: the rectangle X, Y, W, H of Panel1, on the screen.
rect() { echo "$((P1_X + $1)),$((P1_Y + $2)),$3,$4"; }

# The part of slot K's text box that every title fills: Label K's left and top, its design size.
slot_rect() { echo "$(place "Label$1" X),$(place "Label$1" Y),$(place "Label$1" w),$(place "Label$1" h)"; }

slot_is_selected() { at_least "$(count "$(slot_rect "$1")" "$AMBER" 40)" 20; }

shot()
{
    timeout "$STEP" "$XSHOT" --save "$OUT/$1.png" >/dev/null || die "cannot save the screenshot $1"
}

# click_at X Y: the pointer goes to X, Y and clicks there. `mousemove --sync` waits until the
# pointer has moved, and so waits for ever when it is at X, Y already (the second click on the
# same close spot of a run): the pointer goes by another point first, so that it always moves.
click_at()
{
    xdo mousemove --sync "$(($1 > 0 ? $1 - 1 : $1 + 1))" "$2" ||
        die "xdotool could not move the pointer near $1,$2"
    xdo mousemove --sync "$1" "$2" click 1 || die "xdotool could not click at $1,$2"
}

# make_tmp NAME: the test's own temporary folder, in $tmp.
make_tmp()
{
    command -v Xvfb >/dev/null || die "Xvfb is not installed (scripts/bootstrap.sh installs it)"
    command -v xdotool >/dev/null || die "xdotool is not installed (scripts/bootstrap.sh installs it)"
    [ -x "$XSHOT" ] || die "no screenshot helper at $XSHOT"
    mkdir -p "$OUT" || die "cannot make $OUT"
    rm -f "$OUT"/*.png
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/e2e-$1.XXXXXX") || die "mktemp failed"
    mkdir -m 700 "$tmp/runtime"
    export XDG_RUNTIME_DIR="$tmp/runtime"
    # Our own X display, whatever platform the caller's environment chose for Qt.
    export QT_QPA_PLATFORM=xcb
}

# start_xvfb: a display of our own, in DISPLAY.
start_xvfb()
{
    private_xvfb "$tmp" || die "Xvfb did not start"
    echo "e2e: Xvfb on display $DISPLAY"
}

# A child that has exited stays a zombie until waited for, and kill -0 still reaches a zombie.
app_gone() { [ ! -r "/proc/$app_pid/stat" ] || [ "$(cut -d' ' -f3 "/proc/$app_pid/stat")" = Z ]; }

# A window of the program's on the screen: its main window or an error box, both named after it.
program_window_shown() { xdo search --onlyvisible --name '^discbrowser$' >/dev/null 2>&1; }
shown_or_gone() { program_window_shown || app_gone; }

# start_app FOLDER COMMAND...: runs COMMAND in FOLDER, its output in $tmp/app.log, and returns
# once a window of the program shows, or the program has ended.
start_app()
{
    folder=$1
    shift
    tries=0
    while :; do
        (cd "$folder" && exec "$@") >"$tmp/app.log" 2>&1 &
        app_pid=$!
        # Now and then, with other tests' X servers starting and stopping beside ours, a client
        # is turned away at connection; the program then ends at once. That says nothing about
        # the program: try again, and say so.
        wait_for "the program to show a window or end" shown_or_gone
        if app_gone && grep -q 'could not connect to display' "$tmp/app.log" && [ "$tries" -lt 2 ]; then
            wait "$app_pid" 2>/dev/null
            tries=$((tries + 1))
            echo "e2e: the X server turned the program away; starting it again ($(tail -n 3 "$tmp/xvfb.log" 2>/dev/null | tr '\n' ' '))"
            continue
        fi
        return
    done
}

# wait_window: the main window's id in $win, once it shows.
wait_window()
{
    win=$(xdo search --sync --onlyvisible --name '^discbrowser$' | head -n 1)
    [ -n "$win" ] || die "the window did not appear within $STEP s"
}

# click_close: a click in the middle of the close hot spot.
click_close() { click_at $((Image5_X + Image5_w / 2)) $((Image5_Y + Image5_h / 2)); }

# close_app: a click on the close hot spot ends the program, with status 0.
close_app()
{
    click_close
    expect "discbrowser ended after the click on the close hot spot" app_gone
    wait "$app_pid"
    status=$?
    app_pid=""
    check "discbrowser's exit status 0 (was $status)" [ "$status" -eq 0 ]
}

# The window as compared with another run's: all of it but the sub-item bar, whose captions
# blink, and the row below it.
WINDOW_ABOVE_BAR="$WIN_X,$WIN_Y,$WIN_W,$((Shape4_Y - WIN_Y))"
below_bar=$((Shape4_Y + Shape4_h + 1))
WINDOW_BELOW_BAR="$WIN_X,$below_bar,$WIN_W,$((WIN_Y + WIN_H - below_bar))"

# differs FILE: how many pixels of the compared window differ from FILE's.
differs()
{
    timeout "$STEP" "$XSHOT" --differ "$WINDOW_ABOVE_BAR,$1" --differ "$WINDOW_BELOW_BAR,$1" |
        awk '{ n += $1 } END { print n + 0 }'
}
same_as() { [ "$(differs "$1")" -eq 0 ]; }

# The preview frame holds more than its own teal: the selected item's picture, or the notice
# that it has none. Both come once the disc has answered for the picture.
preview_answered()
{
    [ "$(count "$ImageShot_X,$ImageShot_Y,$ImageShot_w,$ImageShot_h" "0,158,172" 8)" -lt \
        $((ImageShot_w * ImageShot_h)) ]
}

# take_reference DISCBROWSER DISC: the window of DISCBROWSER on DISC once it shows all it will,
# its list filled and the first title's picture answered, in $tmp/reference.png; in the
# environment start_bare gives, so that the lists sort alike.
take_reference()
{
    start_bare "$2" show "$1"
    wait_window
    expect "the reference window lists its first title" slot_is_selected 1
    expect "the reference window shows the first title's preview, or says it has none" \
        preview_answered
    timeout "$STEP" "$XSHOT" --save "$tmp/reference.png" >/dev/null ||
        die "cannot save the reference window"
    cp "$tmp/reference.png" "$OUT/reference.png"
    close_app
}

# Shared libraries the disc's browser carries linked in, and so must never map: Qt (and its
# plugins), ICU, libjpeg.
OWN_LIBRARIES='/(libqt6[^/]*|libq[a-z0-9]+\.so[^/]*|libicu[^/]*|libjpeg[^/]*)$'

# mapped PID: the files the process has mapped, one per line, in $maps; fails when none.
mapped()
{
    maps=$(awk '$6 ~ /^\// { print $6 }' "/proc/$1/maps" | sort -u)
    [ -n "$maps" ] || { echo "e2e: nothing mapped by $1" >&2; return 1; }
}

# started_program PID: the program file the process was started from. The disc's browser runs
# from memory, unpacked there by its starter, or from the copy of it an earlier start left in the
# runtime folder: what was started is then the starter, the process's first argument, taken from
# the folder it was started in.
started_program()
{
    program=$(readlink "/proc/$1/exe")
    case $program in
    /memfd:discbrowser* | "${XDG_RUNTIME_DIR:-/nonexistent}"/discbrowser-*)
        program=$(tr '\0' '\n' <"/proc/$1/cmdline" | head -n 1)
        case $program in
        /*) ;;
        *) program="$(readlink "/proc/$1/cwd")/$program" ;;
        esac
        ;;
    esac
    echo "$program"
}

# runs_alone PID FOLDER: the process runs the program below FOLDER (whatever the letter case of
# the names below it) and has mapped no Qt, ICU or libjpeg shared library from anywhere.
runs_alone()
{
    mapped "$1" || return 1
    program=$(started_program "$1")
    case $program in
    "$2"/*) ;;
    *)
        echo "e2e: the process runs $program, not a program below $2" >&2
        return 1
        ;;
    esac
    shared=$(printf '%s\n' "$maps" | grep -i -E "$OWN_LIBRARIES")
    if [ -n "$shared" ]; then
        printf 'e2e: mapped: %s\n' $shared >&2
        return 1
    fi
}

# start_bare FOLDER hide|show COMMAND...: start_app with nothing of Qt in the environment, and
# with "hide", where this test may make a mount namespace, on a desktop that never had Qt, ICU
# or libjpeg, nor the window's fonts (hidesystem.sh). COMMAND keeps the process: its pid is
# $app_pid. Its PATH is $BARE_PATH, by default /usr/bin:/bin.
HIDE_SYSTEM="$(cd "$(dirname "$0")" && pwd)/hidesystem.sh"
can_hide_system() { unshare --mount --propagation private true 2>/dev/null; }
start_bare()
{
    folder=$1
    hide=$2
    shift 2
    mkdir -p "$tmp/empty"
    if [ "$hide" = hide ] && can_hide_system; then
        set -- unshare --mount --propagation private sh "$HIDE_SYSTEM" "$tmp/empty" "$@"
    fi
    # The variables of $BARE_KEEP pass too: the desktop's session bus, say.
    kept=""
    for keep in ${BARE_KEEP:-}; do
        eval "value=\${$keep:-}"
        [ -n "$value" ] && kept="$kept $keep=$value"
    done
    # shellcheck disable=SC2086
    start_app "$folder" env -i DISPLAY="$DISPLAY" HOME="$HOME" PATH="${BARE_PATH:-/usr/bin:/bin}" \
        XDG_RUNTIME_DIR="$XDG_RUNTIME_DIR" TMPDIR="${TMPDIR:-/tmp}" $kept "$@"
}
