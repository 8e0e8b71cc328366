#!/bin/sh
# End-to-end test: the real discbrowser on a private Xvfb display, driven by real pointer and key
# events from xdotool and judged by the colours of screenshots at the places the layout gives.
# It goes through the whole program: the list, the sections and sub-items with their two
# layouts, the preview, opening items through a stand-in xdg-open, the screenshot window and the
# close hot spot.
#
#   run_e2e.sh DISCBROWSER XSHOT LAYOUT [OUT_DIR]
#
# XSHOT is tests/e2e/xshot: it grabs and measures the screen, and writes the fixture's pictures.
# LAYOUT is the window's layout as the build writes it (tools/layoutjson).
# Screenshots go to OUT_DIR (default: the current folder) for a human to look at when it fails.
set -u

usage="usage: run_e2e.sh DISCBROWSER XSHOT LAYOUT [OUT_DIR]"
DISCBROWSER=${1:?$usage}
XSHOT=${2:?$usage}
LAYOUT=${3:?$usage}
OUT=${4:-.}
. "$(dirname "$0")/common.sh"

# Everything on Panel1 is given in Panel1's own coordinates (P1_X, P1_Y in common.sh, and rect):
# the preview area ImageShot, the frames, and the points the pointer is taken to.
SHOT_X=$ImageShot_x
SHOT_Y=$ImageShot_y
SHOT_W=$ImageShot_w
SHOT_H=$ImageShot_h
BACKGROUND="0,0,0"
TEXT="26,0,0"
TEAL="0,158,172"
DARK_BLUE="0,73,142"
# The fixture's pictures, each of one colour that nothing in the window's artwork comes near, and
# how far a decoded JPEG of one colour may stray from it.
RED="230,30,30"
BLUE="30,30,230"
GREEN="30,200,30"
JPEG_TOL=16

slot_not_selected()
{
    [ "$(count "$(slot_rect "$1")" "$AMBER" 40)" -eq 0 ] &&
        at_least "$(count "$(slot_rect "$1")" "$TEXT" 40)" 20
}
# No title in slot K: the list frame's teal shows through all of it.
slot_empty() { [ "$(count "$(slot_rect "$1")" "$TEAL" 8)" -eq $((41 * 16)) ]; }

# The preview area ImageShot, whole, and the middle W by H of it.
shot_rect() { rect "$SHOT_X" "$SHOT_Y" "$SHOT_W" "$SHOT_H"; }
shot_middle() { rect $((SHOT_X + (SHOT_W - $1) / 2)) $((SHOT_Y + (SHOT_H - $2) / 2)) "$1" "$2"; }

# Title 01's 100x80 preview, smaller than the area: drawn at its own size in the middle, so red
# fills the middle and stops at the picture's edges.
red_preview_own_size()
{
    [ "$(count "$(shot_middle 96 76)" "$RED" "$JPEG_TOL")" -eq $((96 * 76)) ] &&
        at_most "$(count "$(shot_rect)" "$RED" "$JPEG_TOL")" $((101 * 81))
}

double_click_at()
{
    xdo mousemove --sync "$1" "$2" click --repeat 2 --delay 80 1 ||
        die "xdotool could not double-click at $1,$2"
}

# A point on slot K's title.
slot_x() { echo $(($(place "Label$1" X) + 10)); }
slot_y() { echo $(($(place "Label$1" Y) + 8)); }

# A point on section K's caption.
section_x() { echo $(($(place "Menu$1" X) + 10)); }
section_y() { echo $(($(place "Menu$1" Y) + 10)); }
press_section() { click_at "$(section_x "$1")" "$(section_y "$1")"; }

# A click in the middle of sub-item K's caption. The captions follow one another along the amber
# bar at the widths their texts take, so they are looked for on the screen: the columns of the
# bar holding anything but amber, the gaps between letters joined.
click_sub_item()
{
    captions="$(rect $((Shape4_x + PEN)) "$ppunkt1_y" $((Shape4_w - 2 * PEN)) "$ppunkt1_h")"
    spans=$(timeout "$STEP" "$XSHOT" --spans "$captions,$AMBER,40,10") ||
        die "cannot measure the sub-item captions"
    [ "$(echo "$spans" | wc -w)" -eq 4 ] ||
        die "expected four sub-item captions on the amber bar, found columns '$spans'"
    span=$(echo "$spans" | cut -d' ' -f"$1")
    click_at $(((${span%-*} + ${span#*-}) / 2)) $((ppunkt1_Y + ppunkt1_h / 2))
}

focus_main() { xdo windowfocus --sync "$win" || die "xdotool could not focus the window"; }

# The window's top-left corner on the screen is X,Y.
window_at()
{
    geometry=$(xdo getwindowgeometry --shell "$win") || return 1
    X=-1 Y=-1
    eval "$geometry"
    [ "$X" -eq "$1" ] && [ "$Y" -eq "$2" ]
}

# drag X Y DX DY: the left button pressed at X,Y, moved by DX,DY and let go.
drag()
{
    xdo mousemove "$1" "$2" mousedown 1 mousemove --sync $(($1 + $3)) $(($2 + $4)) \
        mouseup 1 || die "xdotool could not drag from $1,$2"
}

# Section K's marker lit: the blue light in its socket (the lit marker punktKa's picture, 5
# pixels in), where the unlit one is white and grey.
marker_lit()
{
    socket="$(rect $(($(place "punkt${1}a" x) + 5)) $(($(place "punkt${1}a" y) + 5)) 21 21)"
    at_least "$(count "$socket" "58,138,224" 60)" 60
}
marker_unlit() { ! marker_lit "$1"; }
move_to() { xdo mousemove --sync "$1" "$2" || die "xdotool could not move the pointer to $1,$2"; }

# The stand-in xdg-open writes a line per call: its arguments, space-separated.
opened_count() { if [ -f "$opened" ]; then wc -l <"$opened"; else echo 0; fi; }
opened_at_least() { [ "$(opened_count)" -ge "$1" ]; }

# url_decode TEXT: TEXT with its %XX escapes undone, as a URL's path is read.
url_decode()
{
    # Bytes, not characters: an escaped UTF-8 letter is put back one byte at a time.
    printf '%s\n' "$1" | LC_ALL=C awk '
        function hex(h,  i, n) {
            n = 0
            for (i = 1; i <= 2; i++)
                n = n * 16 + index("0123456789abcdef", tolower(substr(h, i, 1))) - 1
            return n
        }
        {
            s = $0
            out = ""
            while (match(s, /%[0-9A-Fa-f][0-9A-Fa-f]/)) {
                out = out substr(s, 1, RSTART - 1) sprintf("%c", hex(substr(s, RSTART + 1, 2)))
                s = substr(s, RSTART + 3)
            }
            print out s
        }'
}

# opened_is N FOLDER: the Nth open was of the Java item folder FOLDER on the fixture disc, handed
# over as a file:// URL (what Qt does) or as the plain path.
opened_is()
{
    got=$(url_decode "$(sed -n "$1p" "$opened")")
    want="$disc/Data/Java/Data/$2"
    [ "$got" = "file://$want" ] || [ "$got" = "$want" ] || {
        echo "e2e: open $1 was of '$got', not of $want" >&2
        return 1
    }
}

make_tmp discbrowser
[ -x "$DISCBROWSER" ] || die "no program at $DISCBROWSER"
# Qt splits the opener's command line at blanks and quotes, the opener's own path included.
case $tmp in
*[[:space:]\"\'\\]*)
    die "Qt cannot start the stand-in xdg-open under '$tmp': use a TMPDIR without blanks or quotes"
    ;;
esac
# The fixture disc: 30 titles in category 1, one in category 2, three in category 3 and two in
# category 4; a menu of seven six-line blocks, and the two about texts. The titles sort as they
# are numbered. The program makes the paths it opens from the physical folder it runs in, so the
# disc's own path is taken the same way, to compare them with.
mkdir "$tmp/disc" || die "cannot make the fixture disc"
disc=$(cd "$tmp/disc" && pwd -P) || die "cannot find the fixture disc"
mkdir -p "$disc/DB"
i=1
while [ "$i" -le 30 ]; do
    n=$(printf '%02d' "$i")
    printf '1@Title %s@folder%s@Description of title %s\r\n' "$n" "$n" "$n"
    i=$((i + 1))
done >"$disc/DB/dbjava.mob"
printf '2@Extra 01@folder01@Title 01 once more, in category 2\r\n' >>"$disc/DB/dbjava.mob"
printf '3@Clip %s@clip%s@Clip number %s\r\n' 01 01 01 02 02 02 03 03 03 >"$disc/DB/dbArticles.mob"
printf '4@Tune %s@tune%s@Tune number %s\r\n' 01 01 01 02 02 02 >"$disc/DB/dbMIDI.mob"
for f in dbsoft dbinstruktion; do : >"$disc/DB/$f.mob"; done
# Each block: the section's caption, four sub-item captions of a word each (the bar is measured
# with the gaps within a caption joined, and a word space is wider than those), an unused line.
for section in Games Tunes Programs Pictures Manuals Articles Video; do
    printf '%s\r\nFirst\r\nSecond\r\nThird\r\nFourth\r\nunused\r\n' "$section"
done >"$disc/DB/Menu.mob"
printf 'About the manuals\r\n' >"$disc/DB/AboutManual.mob"
printf 'About the tunes\r\n' >"$disc/DB/AboutMIDI.mob"
# Title 01 (and Extra 01, in the same folder) has a red preview smaller than the preview area and
# a blue full-size picture; Tune 01 a green preview far smaller than the area, which section 2
# scales up to fill it. The folders of titles 03 and 06 are there to be opened.
write_jpeg() { timeout "$STEP" "$XSHOT" --write-jpeg "$@" || die "cannot write the picture $6"; }
java="$disc/Data/Java/Data"
write_jpeg 100 80 230 30 30 "$java/folder01/pic1.jpg"
write_jpeg 320 240 30 30 230 "$java/folder01/foto.jpg"
write_jpeg 40 30 30 200 30 "$disc/Data/MIDI/classical midis/tune01/foto.jpg"
mkdir -p "$java/folder03" "$java/folder06" || die "cannot make the item folders"

# The desktop, as far as opening goes: a stand-in xdg-open first on the program's PATH, which
# writes down what it was asked to open.
mkdir "$tmp/bin" || die "cannot make $tmp/bin"
opened="$tmp/opened"
cat >"$tmp/bin/xdg-open" <<EOF || die "cannot write the stand-in xdg-open"
#!/bin/sh
printf '%s\\n' "\$*" >>"$opened"
EOF
chmod +x "$tmp/bin/xdg-open" || die "cannot make the stand-in xdg-open executable"

start_xvfb

# Qt on xcb hands a file:// URL to the first xdg-open on PATH, unless it believes it runs in a
# sandbox (it then asks the desktop portal) or a platform theme brings services of its own.
(
    unset SNAP QT_QPA_PLATFORMTHEME
    PATH="$tmp/bin:$PATH"
    export PATH
    exec "$DISCBROWSER" "$disc"
) >"$tmp/app.log" 2>&1 &
app_pid=$!

win=$(xdo search --sync --onlyvisible --name '^discbrowser$' | head -n 1)
[ -n "$win" ] || die "the window did not appear within $STEP s"
echo "e2e: window $win"

geometry=$(xdo getwindowgeometry --shell "$win") || die "xdotool could not read the window's geometry"
X=-1 Y=-1 WIDTH=-1 HEIGHT=-1
eval "$geometry"
check "window at $WIN_X,$WIN_Y (is $X,$Y)" [ "$X" -eq "$WIN_X" -a "$Y" -eq "$WIN_Y" ]
check "window ${WIN_W}x$WIN_H (is ${WIDTH}x$HEIGHT)" [ "$WIDTH" -eq "$WIN_W" -a "$HEIGHT" -eq "$WIN_H" ]

# The first activation has filled the list when slot 1, the first title, is marked.
expect "slot 1 selected at start" slot_is_selected 1
expect "title 01's red preview drawn at its own size in the middle of the preview area" \
    red_preview_own_size
shot 1-start

# On the screen as well: the window's outermost rows and columns are painted, while the ones just
# outside it still show the screen's background.
edges_painted()
{
    for r in "$WIN_X,$WIN_Y,$WIN_W,1" "$WIN_X,$((WIN_Y + WIN_H - 1)),$WIN_W,1" \
        "$WIN_X,$WIN_Y,1,$WIN_H" "$((WIN_X + WIN_W - 1)),$WIN_Y,1,$WIN_H"; do
        [ "$(count "$r" "$BACKGROUND" 0)" -eq 0 ] || return 1
    done
}
outside_untouched()
{
    [ "$(count "$WIN_X,$((WIN_Y - 1)),$WIN_W,1" "$BACKGROUND" 0)" -eq "$WIN_W" ] &&
        [ "$(count "$WIN_X,$((WIN_Y + WIN_H)),$WIN_W,1" "$BACKGROUND" 0)" -eq "$WIN_W" ] &&
        [ "$(count "$((WIN_X - 1)),$WIN_Y,1,$WIN_H" "$BACKGROUND" 0)" -eq "$WIN_H" ] &&
        [ "$(count "$((WIN_X + WIN_W)),$WIN_Y,1,$WIN_H" "$BACKGROUND" 0)" -eq "$WIN_H" ]
}
check "the screenshot shows the window's edges at $WIN_X..$((WIN_X + WIN_W - 1)), $WIN_Y..$((WIN_Y + WIN_H - 1))" \
    edges_painted
check "the screenshot shows nothing painted just outside the window" outside_untouched

# The list frame Shape1: its inside teal apart from the titles, its 2-pixel pen dark blue.
list_inside="$(rect $((Shape1_x + PEN)) $((Shape1_y + PEN)) 250 430)"
check "list frame filled with teal" at_least "$(count "$list_inside" "$TEAL" 8)" $((250 * 430 / 2))
check "list frame's top pen dark blue" \
    at_least "$(count "$(rect $((Shape1_x + PEN)) "$Shape1_y" 250 "$PEN")" "$DARK_BLUE" 8)" 480
# The sub-item bar Shape4: amber apart from its captions.
bar_inside_w=$((Shape4_w - 2 * PEN))
bar_inside_h=$((Shape4_h - 2 * PEN))
bar_inside="$(rect $((Shape4_x + PEN)) $((Shape4_y + PEN)) "$bar_inside_w" "$bar_inside_h")"
check "sub-item bar filled with amber" \
    at_least "$(count "$bar_inside" "$AMBER" 8)" $((bar_inside_w * bar_inside_h / 2))
check "slot 5 not selected at start" slot_not_selected 5

# Only the top band drags the window. A press that no control takes on the working area (the
# left column's background, the list frame beside a title) moves nothing. The window would move
# as the program takes the drag's events, so once it has shown what the pointer's next move
# does (section 3 lit under it, then put out over the background), it has taken the drag, and
# where the window stands is where the drag left it.
drag $((WIN_X + 400)) $((WIN_Y + 60)) 60 40
expect "a drag by the top band moves the window by as much" window_at $((WIN_X + 60)) $((WIN_Y + 40))
drag $((WIN_X + 460)) $((WIN_Y + 100)) -60 -40
expect "and a drag back puts it back" window_at "$WIN_X" "$WIN_Y"
drag $((P1_X + 150)) $((P1_Y + 350)) 60 40
move_to "$(section_x 3)" "$(section_y 3)"
expect "after a drag on the left column's background, section 3 lit under the pointer (where it is while the window stays)" \
    marker_lit 3
check "the drag on the left column's background moved nothing" window_at "$WIN_X" "$WIN_Y"
drag $((P1_X + 420)) $((P1_Y + 300)) 60 40
move_to $((P1_X + 150)) $((P1_Y + 350))
expect "after a drag on the list frame, section 3 dark with the pointer over the background (where it is while the window stays)" \
    marker_unlit 3
check "the drag on the list frame beside a title moved nothing" window_at "$WIN_X" "$WIN_Y"

# A section's highlight stays while the pointer goes on over the list, the sub-item bar and the
# frames, and goes when it next comes over a background picture; the current section's stays.
# After each move a key moves the list's mark: once the mark has moved, the program has taken
# the move before it, and the highlight shows what the move left.
move_to "$(section_x 3)" "$(section_y 3)"
expect "section 3 lit under the pointer" marker_lit 3
focus_main
key=Down
for at in "202 183" "420 300" "750 28" "187 250"; do
    move_to $((P1_X + ${at% *})) $((P1_Y + ${at#* }))
    xdo key "$key" || die "xdotool could not press $key"
    if [ "$key" = Down ]; then
        expect "slot 2 selected after Down" slot_is_selected 2
        key=Up
    else
        expect "slot 1 selected after Up" slot_is_selected 1
        key=Down
    fi
    check "section 3 still lit with the pointer at $at (list, frame, bar, frame's pen)" marker_lit 3
done
move_to $((P1_X + 150)) $((P1_Y + 350))
expect "section 3 dark once the pointer is over the background" marker_unlit 3
check "section 1, the current one, still lit" marker_lit 1

# A click on slot 5's text selects it.
focus_main
click_at "$(slot_x 5)" "$(slot_y 5)"
clicked() { slot_is_selected 5 && slot_not_selected 1; }
expect "slot 5 selected after the click, slot 1 no longer" clicked
# Title 05 has no preview: the area shows the frame and, over it, the notice saying so.
no_red_preview() { [ "$(count "$(shot_rect)" "$RED" 60)" -eq 0 ]; }
expect "no red left in the preview area for title 05, which has no preview" no_red_preview
notice="$(rect "$LabelPodScreenwotom_x" "$LabelPodScreenwotom_y" "$LabelPodScreenwotom_w" \
    "$LabelPodScreenwotom_h")"
check "the no-preview notice drawn in the middle of the preview area" \
    at_most "$(count "$notice" "$TEAL" 8)" $((LabelPodScreenwotom_w * LabelPodScreenwotom_h - 50))
shot 2-clicked-slot-5

# Down moves the mark to slot 6.
focus_main
xdo key Down || die "xdotool could not press Down"
moved() { slot_is_selected 6 && slot_not_selected 5; }
expect "slot 6 selected after Down, slot 5 no longer" moved
shot 3-down-to-slot-6

# Enter opens the selected item's folder with the desktop's program.
focus_main
xdo key Return || die "xdotool could not press Enter"
expect "the desktop asked to open something after Enter" opened_at_least 1
check "Enter on title 06 opened its folder" opened_is 1 folder06

# So does a double click on a title, which selects it on the way.
double_click_at "$(slot_x 3)" "$(slot_y 3)"
expect "the desktop asked to open something after the double click" opened_at_least 2
check "the double click on title 03 opened its folder" opened_is 2 folder03
expect "slot 3 selected by the double click" slot_is_selected 3

# Section 2 shows the tunes, category 4, in the details layout, with the preview scaled to fit:
# Tune 01's 40x30 picture then covers the area from side to side.
press_section 2
tunes_listed() { slot_is_selected 1 && slot_not_selected 2 && slot_empty 3; }
expect "section 2 lists the two tunes, the first selected" tunes_listed
green_fills_area() { at_least "$(count "$(shot_rect)" "$GREEN" "$JPEG_TOL")" $((280 * 210)); }
expect "tune 01's green preview scaled up to fill the preview area" green_fills_area
# The frames' pens: the list frame's right one in the details layout, the preview frame's left
# one, and the list frame's right one in the wide layout, as wide as the sub-item bar above it.
list_right_pen=$((Shape1_x + Shape1_w - PEN))
preview_left_pen=$Shape2_x
wide_right_pen=$((Shape4_x + Shape4_w - PEN))
details_layout()
{
    at_least "$(count "$(rect "$list_right_pen" 50 "$PEN" 420)" "$DARK_BLUE" 8)" 800 &&
        at_least "$(count "$(rect "$preview_left_pen" 50 "$PEN" 200)" "$DARK_BLUE" 8)" 390
}
check "details layout: the list frame's right pen at $list_right_pen, the preview frame's left pen at $preview_left_pen" \
    details_layout
shot 4-section-2

# Section 1 brings category 1 back, its preview at its own size again.
press_section 1
games_listed() { slot_is_selected 1 && slot_not_selected 2 && slot_not_selected 25; }
expect "section 1 lists category 1 again, the first title selected" games_listed
expect "title 01's preview at its own size again" red_preview_own_size
shot 5-section-1

# Sub-item 3 shows category 3 in the wide list layout: no preview, the list frame across the
# whole width, teal where the preview was and no preview frame's pen at 492.
click_sub_item 3
clips_listed() { slot_is_selected 1 && slot_not_selected 3 && slot_empty 4; }
expect "sub-item 3 lists the three clips, the first selected" clips_listed
wide_layout()
{
    at_least "$(count "$(rect 500 50 280 420)" "$TEAL" 8)" $((280 * 420 * 99 / 100)) &&
        [ "$(count "$(rect "$preview_left_pen" 50 "$PEN" 200)" "$DARK_BLUE" 8)" -eq 0 ] &&
        at_least "$(count "$(rect "$wide_right_pen" 50 "$PEN" 420)" "$DARK_BLUE" 8)" 800
}
expect "wide layout: the list frame reaches $((wide_right_pen + PEN)), teal where the preview was" \
    wide_layout
shot 6-sub-item-3

# Sub-item 2 goes back to the details layout, on category 2's one item, which shares title 01's
# folder and so its pictures.
click_sub_item 2
extra_listed() { slot_is_selected 1 && slot_empty 2; }
expect "sub-item 2 lists category 2's one item" extra_listed
expect "its preview back in the details layout, at its own size" red_preview_own_size
shot 7-sub-item-2

# A click on the preview opens the screenshot window on the full-size picture: its frame at the
# screen's corner, which without a window manager is its client area, exactly the picture's size.
click_at $((P1_X + SHOT_X + SHOT_W / 2)) $((P1_Y + SHOT_Y + SHOT_H / 2))
shot_win=$(xdo search --sync --onlyvisible --name '^Screenshot$' | head -n 1)
[ -n "$shot_win" ] || die "the screenshot window did not appear within $STEP s"
echo "e2e: screenshot window $shot_win"
screenshot_geometry()
{
    geometry=$(xdo getwindowgeometry --shell "$shot_win") || return 1
    X=-1 Y=-1 WIDTH=-1 HEIGHT=-1
    eval "$geometry"
    [ "$X" -eq 0 ] && [ "$Y" -eq 0 ] && [ "$WIDTH" -eq 320 ] && [ "$HEIGHT" -eq 240 ]
}
expect "the screenshot window at 0,0, 320x240" screenshot_geometry
blue_at_corner()
{
    [ "$(count 0,0,320,240 "$BLUE" "$JPEG_TOL")" -eq $((320 * 240)) ] &&
        [ "$(count 320,0,20,100 "$BLUE" 60)" -eq 0 ] &&
        [ "$(count 0,240,100,20 "$BLUE" 60)" -eq 0 ]
}
expect "the screenshot window shows the blue picture, and nothing past its edges" blue_at_corner
shot 8-screenshot-window

# It belongs to the main window, which a window manager then keeps below it.
transient_for_main()
{
    xprop -id "$shot_win" WM_TRANSIENT_FOR | grep -q -i "# $(printf '0x%x' "$win")\$"
}
check "the screenshot window is transient for the main window" transient_for_main

# Going to another program and back is no activation: the window keeps the picture it shows,
# though the file has since changed on the disc. The user stays in the other program a moment:
# Qt takes a focus that comes back within 100 ms for one that never left (its xcb platform's
# focus-in delay), and the program could not tell such a return from none. The other program's
# window lies over a corner of the picture; once it has gone, what it covered shows again when
# the screenshot window paints it, which it does after taking the focus's return: then it
# shows the picture it holds.
cp "$java/folder01/foto.jpg" "$tmp/foto-blue.jpg" || die "cannot keep the blue picture"
write_jpeg 320 240 30 200 30 "$java/folder01/foto.jpg"
xmessage -geometry +0+0 "another program" >/dev/null 2>&1 &
other_pid=$!
other=$(xdo search --sync --onlyvisible --name '^xmessage$' | head -n 1)
[ -n "$other" ] || die "xmessage's window did not appear"
xdo windowfocus --sync "$other" || die "xdotool could not focus xmessage"
covered() { [ "$(count 0,0,320,240 "$BLUE" "$JPEG_TOL")" -lt $((320 * 240)) ]; }
expect "xmessage's window over the picture's corner" covered
sleep 0.3 # the user's stay in the other program, longer than Qt's 100 ms
xdo windowfocus --sync "$shot_win" || die "xdotool could not focus the screenshot window"
kill "$other_pid" 2>/dev/null
wait "$other_pid" 2>/dev/null
# Blue or green, the picture before or after the change, and nothing of xmessage's left.
painted_again()
{
    [ $(($(count 0,0,320,240 "$BLUE" "$JPEG_TOL") + $(count 0,0,320,240 "$GREEN" "$JPEG_TOL"))) \
        -eq $((320 * 240)) ]
}
expect "the screenshot window painted again where xmessage was" painted_again
check "back from another program, the screenshot window still shows the blue picture" \
    blue_at_corner
cp "$tmp/foto-blue.jpg" "$java/folder01/foto.jpg" || die "cannot put the blue picture back"

# Escape closes it, and the main window stays.
xdo windowfocus --sync "$shot_win" || die "xdotool could not focus the screenshot window"
xdo key Escape || die "xdotool could not press Escape"
screenshot_gone() { ! xdo search --onlyvisible --name '^Screenshot$' >/dev/null; }
expect "the screenshot window gone after Escape" screenshot_gone
no_blue_left() { [ "$(count 0,0,320,240 "$BLUE" 60)" -eq 0 ]; }
expect "nothing left of the picture on the screen" no_blue_left
main_still_there() { xdo search --onlyvisible --name '^discbrowser$' | grep -qx "$win"; }
check "the main window still there" main_still_there
shot 9-screenshot-closed
# Where the focus comes back to the main window, its activation runs again and shows section 1's
# list from the top: category 1's titles instead of category 2's one. Without a window manager
# the focus falls back to the root window when the screenshot window goes, and the activation
# has no cause to run.
focus=$(xdo getwindowfocus 2>/dev/null)
if [ "$focus" = "$win" ]; then
    expect "back on section 1's list from the top" games_listed
else
    echo "e2e: the focus did not come back to the main window; its activation is not watched"
fi

# The main window takes clicks again, now that the modal window is gone.
click_sub_item 1
expect "sub-item 1 after the screenshot window lists category 1" games_listed

# Only the two opens asked for reached the desktop: no section, sub-item or preview click did.
check "two opens in all (were $(opened_count))" [ "$(opened_count)" -eq 2 ]

# A click on the close hot spot ends the program.
close_app

# A second disc: title 01's preview does not decode at all; title 02's is cut off in its picture
# data, its top row of blocks (red, green, blue) whole. Pictures from tests/data.
data="$(dirname "$0")/../data"
disc2="$tmp/disc2"
mkdir -p "$disc2/DB" || die "cannot make the second disc"
java2="$disc2/Data/Java/Data"
mkdir -p "$java2/folder01" "$java2/folder02" || die "cannot make the second disc's folders"
printf '1@Title 01@folder01@Bad preview\r\n1@Title 02@folder02@Cut preview\r\n' \
    >"$disc2/DB/dbjava.mob"
for f in dbsoft dbinstruktion dbArticles dbMIDI AboutManual AboutMIDI; do : >"$disc2/DB/$f.mob"; done
cp "$disc/DB/Menu.mob" "$disc2/DB/Menu.mob" &&
    cp "$data/truncated-in-header.jpg" "$java2/folder01/pic1.jpg" &&
    cp "$data/truncated.jpg" "$java2/folder02/pic1.jpg" || die "cannot fill the second disc"

# The window comes first, its list filled, and the error box over it.
start_app "$disc2" "$DISCBROWSER" "$disc2"
windows() { xdo search --onlyvisible --name '^discbrowser$' 2>/dev/null | wc -l; }
box_up() { [ "$(windows)" -eq 2 ]; }
expect "the error box for title 01's preview is up" box_up
main=""
for w in $(xdo search --onlyvisible --name '^discbrowser$'); do
    geometry=$(xdo getwindowgeometry --shell "$w") || continue
    WIDTH=0 HEIGHT=0
    eval "$geometry"
    [ "$WIDTH" -eq "$WIN_W" ] && [ "$HEIGHT" -eq "$WIN_H" ] && main=$w || box=$w
done
check "the main window is on the screen with the box" [ -n "$main" ]
check "and its list is filled: title 01 marked" slot_is_selected 1
shot 10-bad-first-preview
xdo windowfocus --sync "$box" && xdo key Return || die "xdotool could not close the error box"
box_gone() { [ "$(windows)" -eq 1 ]; }
expect "the box gone after Enter" box_gone

# Title 02's cut preview shows what decodes, at its own size in the middle of the area: the red
# block at its top left, grey where the data is lost (its bottom right), and no box.
win=$main
focus_main
xdo key Down || die "xdotool could not press Down"
expect "title 02 selected" slot_is_selected 2
PIC_X=$((SHOT_X + (SHOT_W - 48) / 2))
PIC_Y=$((SHOT_Y + (SHOT_H - 32) / 2))
cut_preview()
{
    at_least "$(count "$(rect $((PIC_X + 2)) $((PIC_Y + 2)) 12 12)" "255,0,0" 60)" 130 &&
        at_least "$(count "$(rect $((PIC_X + 34)) $((PIC_Y + 18)) 12 12)" "128,128,128" 12)" 130
}
expect "title 02's cut preview shows its red block, and grey below" cut_preview
# A box would have come with the preview, and would take the window's input: the window still
# answers the pointer when it has none.
move_to "$(section_x 3)" "$(section_y 3)"
expect "the window answers the pointer: section 3 lit under it" marker_lit 3
check "no error box for the cut preview" [ "$(windows)" -eq 1 ]
shot 11-cut-preview
close_app

finish
