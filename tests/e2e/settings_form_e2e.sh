#!/bin/bash
# The settings form (/c) against a real X server with no window manager: its live preview
# draws, "Render Wallpaper" opens the save dialog and Save writes a 1024 x 768 24-bit bitmap
# with the still; in the remembered folder the proposed name passes over wallpapers of an
# earlier run, replacing a file asks first and a mask is no file name; " Save Settings" stores
# moved sliders; Escape ends the form with exit code 0 and writes no settings.
# Each case has its own Xvfb.
set -euo pipefail

: "${VENNORA:?}"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# Sets X, Y, WIDTH and HEIGHT of the form.
form_geometry() {
    # shellcheck source=/dev/null
    xdotool getwindowgeometry --shell "$form_window" >"$work/geometry" && source "$work/geometry"
}

preview_drawn() { area_not_black "400x300+$X+$Y" "$work/screen.png"; }

# Starts the settings form in the home folder and waits until its window is up and the preview
# draws.
start_form() {
    registry=$XDG_CONFIG_HOME/Dorivir_Vennora/registry.reg
    cd "$HOME"
    start_vennora /c
    wait_for window_shown '^Settings, Wallpaper Tools$' || fail "no settings form"
    form_window=$window_id
    form_geometry || fail "no geometry of the form"
    [[ $WIDTH == 400 && $HEIGHT == 425 ]] || fail "form is ${WIDTH}x$HEIGHT"
    wait_for preview_drawn || fail "the preview draws nothing"
}

# Presses Escape on the form and checks that the program ends with exit code 0.
escape_ends_form() {
    xdotool key Escape
    expect_exit 0 "after Escape"
}

# The 54 header bytes of a 1024 x 768 24-bit bitmap file, as hex.
expected_header() {
    printf '424d' && printf '36002400' && printf '00000000' && printf '36000000' &&
        printf '28000000' && printf '00040000' && printf '00030000' && printf '0100' &&
        printf '1800' && printf '00000000' && printf '00002400' && printf '%016d' 0 &&
        printf '%016d' 0
}

# Clicks "Render Wallpaper" and waits for the save dialog.
render_wallpaper() {
    xdotool mousemove --window "$form_window" 198 413 click 1
    wait_for window_shown '^Save Wallpaper$' || fail "no save dialog after Render Wallpaper"
    # Without a window manager the dialog takes the focus itself, a moment after it shows; keys
    # typed before that would reach the form.
    wait_for focused "$window_id" || fail "the save dialog does not get the focus"
}

case_render_and_save() {
    start_case render-and-save 1024x768
    start_form
    render_wallpaper
    xdotool key ctrl+a
    xdotool type garden
    xdotool key Return
    wait_for no_visible_window '^Save Wallpaper$' || fail "the save dialog stays open"
    local file
    file=$(find "$HOME" -name garden.bmp | head -1)
    [[ -n $file ]] || fail "garden.bmp was not written"
    local size
    size=$(stat -c %s "$file")
    ((size == 2359350)) || fail "garden.bmp has $size bytes"
    [[ $(head -c 54 "$file" | od -An -tx1 -v | tr -d ' \n') == "$(expected_header)" ]] ||
        fail "header differs: $(head -c 54 "$file" | od -An -tx1 -v | tr -d '\n')"
    [[ $(identify -format '%wx%h' "$file") == 1024x768 ]] || fail "ImageMagick reads another size"
    (($(brightest "$file" 1024x1+0+0) == 0)) || fail "row 0 is not black"
    (($(brightest "$file" 1x768+0+0) == 0)) || fail "column 0 is not black"
    (($(brightest "$file" 1023x767+1+1) > 0)) || fail "the still is black"
    wait_for preview_drawn || fail "the preview does not resume"
    escape_ends_form
    end_case
}

# Stores the settings of an earlier run, with $HOME/walls as the wallpaper folder.
write_earlier_settings() {
    mkdir -p "$XDG_CONFIG_HOME/Dorivir_Vennora" "$HOME/walls"
    local value values=()
    for value in Speed=0a Bright=03 Vennora=01 Size=0a Segment=05 Blur=07 Rands=00 Circle=01; do
        values+=("\"${value%=*}\"=dword:000000${value#*=}")
    done
    printf '%s\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_CURRENT_USER\Software\Dorivir_Vennora]' "${values[@]}" \
        "\"Path_Wall\"=\"$HOME/walls\"" >"$XDG_CONFIG_HOME/Dorivir_Vennora/registry.reg"
}

# Visible windows titled "Save Wallpaper": the dialog, and the question over it.
save_wallpaper_windows() { xdotool search --onlyvisible --name '^Save Wallpaper$' 2>/dev/null | wc -l; }
question_shown() { (($(save_wallpaper_windows) == 2)); }
only_dialog_shown() { (($(save_wallpaper_windows) == 1)); }
error_shown() { window_shown '^Dorivir_Vennora Screensaver$'; }
file_holds() { [[ $(cat "$1") == "$2" ]]; }

# Without a window manager a closed message box leaves no window with the focus: the mouse
# picks the dialog's name box or its Save button.
type_name() {
    xdotool mousemove --window "$dialog_window" 150 20 click 1
    xdotool key ctrl+a
    xdotool type "$1"
}
click_save() { xdotool mousemove --window "$dialog_window" 369 21 click 1; }

case_names_in_the_remembered_folder() {
    start_case names-in-the-remembered-folder 1024x768
    write_earlier_settings
    local walls=$HOME/walls
    printf 'earlier run' >"$walls/Vennora1.bmp"
    start_form
    render_wallpaper
    xdotool key Return
    wait_for no_visible_window '^Save Wallpaper$' || fail "the save dialog stays open"
    [[ -f $walls/Vennora2.bmp ]] || fail "Save did not write Vennora2.bmp: $(ls "$walls")"
    (($(stat -c %s "$walls/Vennora2.bmp") == 2359350)) || fail "Vennora2.bmp is no 1024 x 768 still"
    file_holds "$walls/Vennora1.bmp" 'earlier run' || fail "Vennora1.bmp of the earlier run was replaced"

    render_wallpaper
    dialog_window=$window_id
    type_name 'a*b'
    click_save
    wait_for error_shown || fail "no error for the name a*b"
    xdotool key Return
    wait_for no_visible_window '^Dorivir_Vennora Screensaver$' || fail "the error box stays"
    only_dialog_shown || fail "the save dialog did not stay open after the error"

    type_name Vennora1
    click_save
    wait_for question_shown || fail "no question before replacing Vennora1.bmp"
    xdotool key Return
    wait_for only_dialog_shown || fail "Return (No) did not close the question, or the dialog"
    file_holds "$walls/Vennora1.bmp" 'earlier run' || fail "No replaced Vennora1.bmp"
    click_save
    wait_for question_shown || fail "no question at the second Save"
    xdotool key y
    wait_for no_visible_window '^Save Wallpaper$' || fail "Yes did not save"
    (($(stat -c %s "$walls/Vennora1.bmp") == 2359350)) || fail "Yes did not replace Vennora1.bmp"
    [[ $(ls "$walls") == $'Vennora1.bmp\nVennora2.bmp' ]] || fail "unexpected files: $(ls "$walls")"
    xdotool mousemove --window "$form_window" 200 150 click 1
    escape_ends_form
    end_case
}

# Moves "Speed" and "Size" up from their first-run values 10 and 10: a click right of the thumb
# pages up by 2 and gives the slider the focus, then the keyboard adds three and one steps. Waits
# until both thumbs stand elsewhere: a slider's top row shows only its thumb's upper edge.
move_sliders() {
    local speed=120x1+$((X + 3))+$((Y + 337)) size=120x1+$((X + 136))+$((Y + 370))
    screenshot "$work/speed.png" "$speed"
    screenshot "$work/size.png" "$size"
    xdotool mousemove --window "$form_window" 100 342 click 1
    xdotool key Right Right Right
    xdotool mousemove --window "$form_window" 240 375 click 1
    xdotool key Right
    wait_for area_differs_from "$work/speed.png" "$speed" 0 || fail "the Speed slider did not move"
    wait_for area_differs_from "$work/size.png" "$size" 0 || fail "the Size slider did not move"
}

stored_value() { grep -i "^\"$1\"=" "$registry" | cut -d: -f2 | tr -d '\r'; }
stored_is() { [[ $(stored_value "$1") == "$2" ]]; }

case_save_settings() {
    start_case save-settings 1024x768
    start_form
    move_sliders
    xdotool mousemove --window "$form_window" 60 413 click 1
    wait_for stored_is Speed 0000000f || fail "Speed stored as $(stored_value Speed)"
    [[ $(stored_value Size) == 0000000d ]] || fail "Size stored as $(stored_value Size)"
    escape_ends_form
    end_case
}

case_escape_saves_nothing() {
    start_case escape-saves-nothing 1024x768
    start_form
    [[ -s $registry ]] || fail "no first-run settings"
    cp "$registry" "$work/registry.before"
    move_sliders
    escape_ends_form
    cmp -s "$registry" "$work/registry.before" || fail "Escape wrote the settings"
    end_case
}

case_render_and_save
case_names_in_the_remembered_folder
case_save_settings
case_escape_saves_nothing
