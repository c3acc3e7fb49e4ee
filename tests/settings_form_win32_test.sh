#!/bin/bash
# The Windows settings form (/c) under Wine, on an X server and in a Wine prefix of its own: the
# window "Settings, Wallpaper Tools" has a 400 x 425 client area, its preview animates and its
# controls show where the form's tables put them; track bars moved with mouse clicks, arrow and
# page keys and a clicked check box are stored, exactly those values, by " Save Settings";
# Escape, or closing the form with Alt+F4, ends it with exit code 0 and stores nothing.
# Usage: settings_form_win32_test.sh VENNORA_SCR
set -euo pipefail
scr=$1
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

# Starts the form and waits for its window and a preview that draws; checks the client size
# and sets form_window, X and Y (the client area's place on the screen).
start_form() {
    start_scr /c
    wait_for 30 window_shown '^Settings, Wallpaper Tools$' || fail "no settings form"
    form_window=$window_id
    xdotool getwindowgeometry --shell "$form_window" >"$work/geometry" ||
        fail "no geometry of the form"
    # shellcheck source=/dev/null
    source "$work/geometry"
    [[ $WIDTH == 400 && $HEIGHT == 425 ]] || fail "the client area is ${WIDTH}x$HEIGHT"
    wait_for 20 area_shows_picture "400x300+$X+$Y" "$work/screen.png" ||
        fail "the preview stays black"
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
    screenshot "$work/form.png" "400x425+$X+$Y"
    local area gold
    # "Random", "Ellipse/Circle", "Speed", "Wallpaper Size", "Vennora", "Size", "Segment",
    # "Detailed" and the size status ("1024x768-Your Desktop" on this screen).
    for area in 97x17+10+302 120x17+143+302 51x20+10+320 111x20+10+352 65x20+143+320 \
        35x20+143+352 66x20+277+320 64x20+277+352 82x20+10+384; do
        gold=$(pixels_like "$area" 'rgb(225,190,0)')
        ((gold >= 20)) || fail "only $gold gold pixels in $area"
    done
    for area in 120x10+3+337 120x10+3+370 120x10+136+337 120x10+136+370 120x10+272+337 \
        120x10+272+370; do
        (($(pixels_like "$area" 'rgb(0,0,0)') < 120 * 10 * 9 / 10)) ||
            fail "no track bar drawn in $area"
    done
    for area in 115x17+11+405 132x17+132+405; do
        (($(pixels_like "$area" 'rgb(0,0,0)') < 115 * 17 / 2)) || fail "no button face in $area"
        (($(pixels_like "$area" 'rgb(64,64,64)') >= 20)) || fail "no button caption in $area"
    done
    for area in 400x2+0+300 400x5+0+347 400x4+0+380 8x120+392+302; do
        (($(brightest "$work/form.png" "$area") == 0)) || fail "$area is not black"
    done
}

# Moves the track bars from the first-run values Speed 10, Size 10 and Detailed (Blur) 7: a
# click on the channel beside the thumb pages by two toward the click and gives the bar the
# focus, an arrow key moves it one step, Page Down two up, Page Up two down.
move_track_bars() {
    click_at 100 342
    xdotool key Right Right Right
    click_at 250 375
    xdotool key Next Left
    click_at 300 375
    xdotool key Prior
}

start_wine 1024x768

case_name="first run, moved track bars and Random saved"
wine reg delete "$key" /f >/dev/null 2>&1 || true
start_form
picture_changes "400x300+$X+$Y" 0.5 1000 || fail "the preview does not animate"
check_layout
first_run=$(stored)
for value in 'Speed    REG_DWORD    0xa' 'Size    REG_DWORD    0xa' 'Blur    REG_DWORD    0x7' \
    'Rands    REG_DWORD    0x0' 'Bright    REG_DWORD    0x3'; do
    grep -qxF "    $value" <<<"$first_run" || fail "no first-run \"$value\": $first_run"
done
move_track_bars
click_at 20 310
sleep 0.5
[[ $(stored) == "$first_run" ]] || fail "moving the controls stored something: $(stored)"
click_at 60 413
expected=$(stored_with Speed=0xf Size=0xd Blur=0x3 Rands=0x1)
wait_for 5 stored_is "$expected" || fail "stored after Save: $(stored); expected: $expected"
running || fail "Save ended the form"
click_at 200 150
xdotool key Escape
expect_exit 10 0 "after Escape"
echo "ok [$case_name]"

case_name="Escape after moves stores nothing"
saved=$(stored)
start_form
move_track_bars
click_at 150 310
xdotool key Escape
expect_exit 10 0 "after Escape"
[[ $(stored) == "$saved" ]] || fail "Escape stored: $(stored); before: $saved"
echo "ok [$case_name]"

case_name="Alt+F4 closes without storing"
start_form
click_at 100 342
click_at 200 150
xdotool key alt+F4
expect_exit 10 0 "after Alt+F4"
[[ $(stored) == "$saved" ]] || fail "closing stored: $(stored); before: $saved"
echo "ok [$case_name]"
