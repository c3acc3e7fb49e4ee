#!/bin/bash
# The Windows settings form (/c) under Wine, on an X server and in a Wine prefix of its own: the
# window "Settings, Wallpaper Tools" has a 400 x 425 client area at 96 dpi, its preview animates and its
# controls show where the form's tables put them; track bars moved with mouse clicks, arrow and
# page keys and a clicked check box are stored, exactly those values, by " Save Settings";
# Escape, or closing the form with Alt+F4, ends it with exit code 0 and stores nothing.
# "Render Wallpaper" opens the "Save Wallpaper" dialog on the default folder, the user's Pictures
# folder, with the first free Vennora<N>; Enter writes the still, byte for byte the one `vennora.scr --render`
# makes of the same settings at the same (frozen) clock reading; a save to a taken name asks
# first, and No (a real key) changes nothing; a folder chosen in the folder list is stored as
# "Path_Wall"; when the dialog is left the preview runs again. Opened with "/c:<HWND>", as the
# Screen Saver Settings open it, the form keeps that window disabled while it is open, then
# enables and activates it again. At 150 % ("LogPixels" 144) the form, its controls, preview and
# save dialog are half as large again: a 600 x 638 client area.
# Usage: settings_form_win32_test.sh VENNORA_SCR HOST_WINDOW_WIN32
set -euo pipefail
scr=$1 host=$2
# shellcheck source-path=SCRIPTDIR source=e2e/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e/e2e_lib.sh"
# shellcheck source-path=SCRIPTDIR source=e2e/wine_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e/wine_lib.sh"

key='HKCU\Software\Dorivir_Vennora'

# The stored values, one a line as `reg query` prints them, sorted.
stored() { wine reg query "$key" 2>/dev/null | tr -d '\r' | grep -E '^ {4}' | sort || true; }

stored_is() { [[ $(stored) == "$1" ]]; }

# The stored values with some replaced: arguments NAME=0xHEX.
stored_with() {
    local lines change
    lines=$(stored)
    for change in "$@"; do
        lines=$(sed -E "s/^(    ${change%%=*}    REG_DWORD    ).*/\1${change#*=}/" <<<"$lines")
    done
    printf '%s\n' "$lines"
}

# The form's scale in dots per inch, as the prefix's "LogPixels" sets it.
dpi=96

# A length of the form's tables (at 96 dpi) at the form's scale, rounded as the program rounds.
px() { echo $((($1 * dpi + 48) / 96)); }

# An area WxH+X+Y of the form's tables at the form's scale.
scaled() {
    local w h x y
    IFS='x+' read -r w h x y <<<"$1"
    echo "$(px "$w")x$(px "$h")+$(px "$x")+$(px "$y")"
}

# Starts the form (with the switch given, else /c) and waits for its window and a preview that
# draws; checks the client size and sets form_window, X and Y (the client area's place on the
# screen) and preview (the preview's area on the screen).
start_form() {
    start_scr "${1:-/c}"
    wait_for window_shown '^Settings, Wallpaper Tools$' || fail "no settings form"
    form_window=$window_id
    xdotool getwindowgeometry --shell "$form_window" >"$work/geometry" ||
        fail "no geometry of the form"
    # shellcheck source=/dev/null
    source "$work/geometry"
    [[ $WIDTH == $(px 400) && $HEIGHT == $(px 425) ]] ||
        fail "the client area is ${WIDTH}x$HEIGHT at $dpi dpi"
    preview="$(px 400)x$(px 300)+$X+$Y"
    wait_for area_shows_picture "$preview" "$work/screen.png" || fail "the preview stays black"
}

# Clicks at a point of the form's client area.
click_at() { xdotool mousemove --window "$form_window" "$1" "$2" click 1; }

# Pixels of an area (WxH+X+Y of the client area) in the form's screenshot that are near the
# given colour.
pixels_like() {
    local size=${1%%+*} differing
    convert "$work/form.png" -crop "$1" +repage "$work/area.png"
    convert -size "$size" "xc:$2" "$work/flat.png"
    differing=$(compare -metric AE -fuzz 12% "$work/area.png" "$work/flat.png" null: 2>&1 || true)
    echo $((${size%x*} * ${size#*x} - differing))
}

# The controls where the tables put them, in a screenshot of the client area: captions in the
# form's gold, track bars drawn over their rectangles, buttons with a light face and dark
# captions; between the rows the form stays black.
check_layout() {
    screenshot "$work/form.png" "$(px 400)x$(px 425)+$X+$Y"
    local area gold pixels
    # Pixels of the area (WxH+X+Y).
    pixels() { local size=${1%%+*}; echo $((${size%x*} * ${size#*x})); }
    # "Random", "Ellipse/Circle", "Speed", "Wallpaper Size", "Vennora", "Size", "Segment",
    # "Detailed" and the size status ("1024x768-Your Desktop" on this screen).
    for area in 97x17+10+302 120x17+143+302 51x20+10+320 111x20+10+352 65x20+143+320 \
        35x20+143+352 66x20+277+320 64x20+277+352 82x20+10+384; do
        area=$(scaled "$area")
        gold=$(pixels_like "$area" 'rgb(225,190,0)')
        ((gold >= 20)) || fail "only $gold gold pixels in $area"
    done
    for area in 120x10+3+337 120x10+3+370 120x10+136+337 120x10+136+370 120x10+272+337 \
        120x10+272+370; do
        area=$(scaled "$area")
        (($(pixels_like "$area" 'rgb(0,0,0)') < $(pixels "$area") * 9 / 10)) ||
            fail "no track bar drawn in $area"
    done
    for area in 115x17+11+405 132x17+132+405; do
        area=$(scaled "$area")
        (($(pixels_like "$area" 'rgb(0,0,0)') < $(pixels "$area") / 2)) ||
            fail "no button face in $area"
        (($(pixels_like "$area" 'rgb(64,64,64)') >= 20)) || fail "no button caption in $area"
    done
    for area in 400x2+0+300 400x5+0+347 400x4+0+380 8x120+392+302; do
        area=$(scaled "$area")
        (($(brightest "$work/form.png" "$area") == 0)) || fail "$area is not black"
    done
}

# An area of the form's client area (WxH+X+Y) on the screen.
on_screen() {
    local size=${1%%+*} place=${1#*+}
    echo "$size+$((X + ${place%+*}))+$((Y + ${place#*+}))"
}

# Clicks at a point of the client area and waits until an area of it (WxH+X+Y) looks other than
# before; fails with `what` otherwise.
click_changing() {
    local area
    area=$(on_screen "$3")
    screenshot "$work/before-click.png" "$area"
    click_at "$1" "$2"
    wait_for area_differs_from "$work/before-click.png" "$area" 0 || fail "$4"
}

# Moves the track bars from the first-run values Speed 10, Size 10 and Detailed (Blur) 7: a
# click on the channel beside the thumb pages by two toward the click and gives the bar the
# focus, an arrow key moves it one step, Page Down two up, Page Up two down. Waits until the
# Speed and Size bars, which have lost the focus by then, show their thumbs elsewhere.
move_track_bars() {
    local speed size
    speed=$(on_screen 120x10+3+337) size=$(on_screen 120x10+136+370)
    screenshot "$work/speed.png" "$speed"
    screenshot "$work/size.png" "$size"
    click_at 100 342
    xdotool key Right Right Right
    click_at 250 375
    xdotool key Next Left
    click_at 300 375
    xdotool key Prior
    wait_for area_differs_from "$work/speed.png" "$speed" 0 || fail "the Speed bar did not move"
    wait_for area_differs_from "$work/size.png" "$size" 0 || fail "the Size bar did not move"
}

# A 32-bit number as little-endian hex digits.
little() { printf '%08x' "$1" | sed -E 's/(..)(..)(..)(..)/\4\3\2\1/'; }

# The header of a 24-bit bitmap file of WIDTH x HEIGHT pixels, as hex digits.
bmp_header() {
    local words=$(((24 * $1 + 31) / 32))
    local stride=$((words * 4))
    printf '424d%s0000000036000000' "$(little $((54 + stride * $2)))"
    printf '28000000%s%s01001800' "$(little "$1")" "$(little "$2")"
    printf '00000000%s%032d' "$(little $((stride * $2)))" 0
}

file_header() { head -c 54 "$1" | od -An -tx1 -v | tr -d ' \n'; }

# Visible windows titled "Save Wallpaper": the dialog, and the question over it.
save_windows() { xdotool search --onlyvisible --name '^Save Wallpaper$' 2>/dev/null | wc -l; }
question_shown() { (($(save_windows) == 2)); }
only_dialog_shown() { (($(save_windows) == 1)); }
dialog_left() { (($(save_windows) == 0)); }

# Clicks "Render Wallpaper" and waits for the dialog and its client size; sets dialog_window.
render_wallpaper() {
    click_at "$(px 198)" "$(px 413)"
    wait_for window_shown '^Save Wallpaper$' || fail "no save dialog after Render Wallpaper"
    dialog_window=$window_id
    wait_for dialog_sized || fail "the dialog's client area is not $(px 415)x$(px 262): \
$(tr '\n' ' ' <"$work/geometry")"
}

dialog_sized() {
    xdotool getwindowgeometry --shell "$dialog_window" >"$work/geometry" 2>/dev/null &&
        # shellcheck source=/dev/null
        (source "$work/geometry" && [[ $WIDTH == $(px 415) && $HEIGHT == $(px 262) ]])
}

# Clicks at a point of the dialog's client area.
click_in_dialog() { xdotool mousemove --window "$dialog_window" "$1" "$2" click "${@:3}" 1; }

# Clicks into the dialog's name box and types a name over what it holds. Without a window manager
# the keys go to the X window under the pointer, and Wine passes them on to the active window.
type_name() {
    click_in_dialog 150 20
    xdotool key End shift+Home
    xdotool type "$1"
}

# The wallpaper settings: Speed 0 (the figure stands still), Wallpaper Size 1 (640 x 480),
# pattern 9, Size 13, Segment 4, Detailed 7, Random off, Ellipse; no "Path_Wall".
store_wallpaper_settings() {
    wine reg delete "$key" /f >/dev/null 2>&1 || true
    {
        printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\r\n'
        printf '"%s"=dword:%08x\r\n' Speed 0 Bright 1 Vennora 9 Size 13 Segment 4 Blur 7 Rands 0 \
            Circle 1
    } >"$work/case/wallpaper.reg"
    (cd "$work/case" && wine regedit /s wallpaper.reg >/dev/null 2>&1) || fail "regedit failed"
    [[ $(stored | wc -l) == 8 ]] || fail "the settings were not stored: $(stored)"
}

start_wine 1024x768

case_name="first run, moved track bars and Random saved"
wine reg delete "$key" /f >/dev/null 2>&1 || true
start_form
picture_changes "$preview" 1000 || fail "the preview does not animate"
check_layout
first_run=$(stored)
for value in 'Speed    REG_DWORD    0xa' 'Size    REG_DWORD    0xa' 'Blur    REG_DWORD    0x7' \
    'Rands    REG_DWORD    0x0' 'Bright    REG_DWORD    0x3'; do
    grep -qxF "    $value" <<<"$first_run" || fail "no first-run \"$value\": $first_run"
done
move_track_bars
click_changing 20 310 97x17+10+302 "\"Random\" does not show the click"
[[ $(stored) == "$first_run" ]] || fail "moving the controls stored something: $(stored)"
click_at 60 413
expected=$(stored_with Speed=0xf Size=0xd Blur=0x3 Rands=0x1)
wait_for stored_is "$expected" || fail "stored after Save: $(stored); expected: $expected"
running || fail "Save ended the form"
click_at 200 150
xdotool key Escape
expect_exit 0 "after Escape"
echo "ok [$case_name]"

case_name="Escape after moves stores nothing"
saved=$(stored)
start_form
move_track_bars
click_at 150 310
xdotool key Escape
expect_exit 0 "after Escape"
[[ $(stored) == "$saved" ]] || fail "Escape stored: $(stored); before: $saved"
echo "ok [$case_name]"

case_name="Alt+F4 closes without storing"
start_form
click_at 100 342
click_at 200 150
xdotool key alt+F4
expect_exit 0 "after Alt+F4"
[[ $(stored) == "$saved" ]] || fail "closing stored: $(stored); before: $saved"
echo "ok [$case_name]"

case_name="Render Wallpaper and Save"
store_wallpaper_settings
pictures=$WINEPREFIX/drive_c/users/$(id -un)/Pictures
printf 'earlier run' >"$pictures/Vennora1.bmp"
# The clock stands at 10:00:00.000 UTC for the form: the random numbers start from 36000000.
LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \
    FAKETIME="2026-03-01 10:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 start_form
render_wallpaper
xdotool key Return
wait_for dialog_left || fail "the save dialog stays open after Enter"
[[ -f $pictures/Vennora2.bmp ]] || fail "no Vennora2.bmp: $(cd "$pictures" && ls -- *.bmp)"
[[ $(cat "$pictures/Vennora1.bmp") == 'earlier run' ]] || fail "Vennora1.bmp was replaced"
(($(stat -c %s "$pictures/Vennora2.bmp") == 921654)) ||
    fail "Vennora2.bmp has $(stat -c %s "$pictures/Vennora2.bmp") bytes"
[[ $(file_header "$pictures/Vennora2.bmp") == "$(bmp_header 640 480)" ]] ||
    fail "the header is $(file_header "$pictures/Vennora2.bmp")"
(($(brightest "$pictures/Vennora2.bmp" 639x479+1+1) > 0)) || fail "the still is black"
! stored | grep -q Path_Wall || fail "saving into the default folder stored it: $(stored)"
wait_for area_shows_picture "$preview" "$work/screen.png" ||
    fail "the preview does not come back"
wine "$scr" --render 'C:\command.bmp' --seed 36000000 >"$work/case/render.out" 2>&1 ||
    fail "vennora.scr --render failed: $(cat "$work/case/render.out")"
cmp "$pictures/Vennora2.bmp" "$WINEPREFIX/drive_c/command.bmp" >&2 ||
    fail "the saved still differs from --render's with the same settings and seed"

# Speed 2, so that the preview moves; a second still saved to the name the first took.
click_at 100 342
render_wallpaper
cp "$pictures/Vennora2.bmp" "$work/case/first.bmp"
type_name Vennora2
xdotool key Return
wait_for question_shown || fail "no question before replacing Vennora2.bmp"
xdotool key n
wait_for only_dialog_shown || fail "No did not close the question, or closed the dialog"
cmp -s "$pictures/Vennora2.bmp" "$work/case/first.bmp" || fail "No replaced Vennora2.bmp"
# A double-click on the folder list's first line, the drive's root, moves there.
click_in_dialog 40 80 --repeat 2 --delay 100
type_name still
click_in_dialog 369 21
wait_for dialog_left || fail "the save dialog stays open after Save"
[[ $(file_header "$WINEPREFIX/drive_c/still.bmp") == "$(bmp_header 640 480)" ]] ||
    fail "C:\\still.bmp is not a 640 x 480 still"
stored | grep -qxF "    Path_Wall    REG_SZ    C:\\" ||
    fail "the new folder is not stored: $(stored)"
picture_changes "$preview" 1000 || fail "the preview does not animate again"
running || fail "saving ended the form"
click_at 200 150
xdotool key Escape
expect_exit 0 "after Escape"
rm -f "$pictures/Vennora1.bmp" "$pictures/Vennora2.bmp"
echo "ok [$case_name]"

case_name="owned by the window that opened it"
rm -f "$work/host.out"
wine "$host" 200 150 20 20 'C:\never' </dev/null >"$work/host.out" 2>/dev/null &
host_pid=$!
background+=("$host_pid")
wait_for test -s "$work/host.out" || fail "the host window did not appear"
hwnd=$(head -1 "$work/host.out" | tr -d '\r')
[[ $hwnd =~ ^[0-9]+$ ]] || fail "the host printed \"$hwnd\" for its window"
# Whether the host said LINE after its first FROM lines (default 1: its handle).
host_said() { tr -d '\r' <"$work/host.out" | tail -n +$((${2:-1} + 1)) | grep -qx "$1"; }
start_form "/c:$hwnd"
wait_for host_said "enabled 0" || fail "the owner stays enabled while the form is open"
said=$(wc -l <"$work/host.out")
focus_window "$form_window"
xdotool key Escape
expect_exit 0 "after Escape"
wait_for host_said "enabled 1" "$said" || fail "the owner is not enabled again"
wait_for host_said "active" "$said" || fail "the owner is not activated again"
echo "ok [$case_name]"

case_name="at 150 % (144 dpi)"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
    fail "LogPixels was not set"
wineserver -k 2>/dev/null || true
dpi=144
# The first-run settings, whose figure moves.
wine reg delete "$key" /f >/dev/null 2>&1 || true
start_form
picture_changes "$preview" 1000 || fail "the preview does not animate"
check_layout
render_wallpaper
xdotool key Escape
wait_for dialog_left || fail "the save dialog stays open after Escape"
click_at 200 150
xdotool key Escape
expect_exit 0 "after Escape"
echo "ok [$case_name]"
