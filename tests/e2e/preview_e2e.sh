#!/bin/bash
# The preview mode (/p) against a real X server: drawing inside a host window and nowhere else,
# on a scaled desktop too, leaving the host's input to the host, ending when the host destroys
# its window, a handle that names no window, and the popup made without a handle, which ends on
# a key press that passes the password check. Each case has its own Xvfb.
set -euo pipefail

: "${VENNORA:?}" "${VENNORA_BUILD_DIR:?}"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
password_libs=$VENNORA_BUILD_DIR/fixtures/password_libs

# Starts the preview inside the host's window and waits until its window shows; sets child_id.
start_preview_in_host() {
    start_vennora /p "$host_id"
    wait_for window_shown '^Dorivir_Vennora$' || fail "no preview window inside the host"
    child_id=$window_id
}

# Picture not black, the host's background covered, changing over time; the rest untouched.
case_draws_inside_the_host() {
    start_case "draws inside the host window" 640x480
    start_host
    shot_around_host "$work/before.png" 152 112
    start_preview_in_host
    [[ $(xwininfo -id "$child_id" | grep -c -e 'Width: 152' -e 'Height: 112' -e 'Border width: 0') == 3 ]] ||
        fail "the preview window is not 152 x 112 without a border"
    xwininfo -tree -id "$host_id" | grep -q "$(printf '0x%x' "$child_id")" ||
        fail "the preview window is not a child of the host window"
    wait_for area_shows_picture 152x112+40+30 "$work/a.png" || fail "the host's area stays black"
    [[ $(magenta_pixels "$work/a.png") == 0 ]] || fail "the host's background shows through"
    picture_changes 152x112+40+30 100 || fail "the picture does not change"
    screen_unchanged_since "$work/before.png" 152 112 ||
        fail "something was drawn outside the host window"

    # Mouse movement and clicks over the preview do not end it: it draws on after them.
    xdotool mousemove 100 80 mousemove 120 90 click 1 click 3
    picture_changes 152x112+40+30 100 && running || fail "the mouse ended the preview"

    kill -USR1 "$host_pid"
    expect_exit 0 "after the host's window ended"
    end_case
}

# A host larger than the planes: the picture is clipped to 501 x 501, the rest black.
case_large_host_is_clipped() {
    start_case "large host window" 1024x768
    start_host 700 600
    start_preview_in_host
    wait_for area_shows_picture 501x501+40+30 "$work/a.png" ||
        fail "no picture in the top left 501 x 501"
    screenshot "$work/right.png" 199x600+541+30
    screenshot "$work/below.png" 700x99+40+531
    for part in right below; do
        (($(brightest "$work/$part.png") == 0)) || fail "the window $part of the picture is not black"
    done
    kill -USR1 "$host_pid"
    expect_exit 0 "after the host's window ended"
    end_case
}

# Starts the popup made without a handle and waits until it shows; sets popup_id.
start_popup() {
    start_vennora /p
    wait_for window_shown '^Vorarodav$' || fail "no popup named Vorarodav"
    popup_id=$window_id
}

# A refused password keeps the popup; the next key press, accepted, ends it.
case_key_press_asks_for_the_password() {
    start_case "key press with a password" 640x480
    write_password_setting 1
    export LD_LIBRARY_PATH=$password_libs FAKE_PASSWORD_ANSWERS=01 FAKE_PASSWORD_LOG=$work/case/log
    start_popup
    xdotool key --window "$popup_id" a 2>/dev/null
    wait_for grep -q VerifyScreenSavePwd "$FAKE_PASSWORD_LOG" || fail "the password was not asked for"
    picture_changes 152x112+0+0 100 && running || fail "a refused password ended the preview"
    grep -qx "VerifyScreenSavePwd $popup_id" "$FAKE_PASSWORD_LOG" ||
        fail "the password dialog's owner is not the preview window: $(cat "$FAKE_PASSWORD_LOG")"
    focus_window "$popup_id"
    xdotool key b
    expect_exit 0 "after an accepted password"
    [[ $(grep -c VerifyScreenSavePwd "$FAKE_PASSWORD_LOG") == 2 ]] || fail "not asked twice"
    end_case
}

# Without a password setting, or without the host's library, a key press ends the popup.
case_key_press_ends_without_password() {
    local setting
    for setting in none 0 library-missing; do
        start_case "key press, password setting: $setting" 640x480
        export FAKE_PASSWORD_LOG=$work/case/log
        case $setting in
            0) write_password_setting 0 && export LD_LIBRARY_PATH=$password_libs ;;
            library-missing) write_password_setting 1 ;;
        esac
        start_popup
        xdotool key --window "$popup_id" space 2>/dev/null
        expect_exit 0 "after a key press"
        [[ ! -e $FAKE_PASSWORD_LOG ]] || fail "the password library was asked"
        end_case
    done
}

# Inside a host the preview takes no input, as a disabled child: the host gets the clicks on it
# and the keys typed, the pointer resting on the preview, while the host or the preview has the
# focus (even before the preview hands it back), and the preview goes on (a key that reached it
# would end it, as no password is set).
case_host_keeps_its_input() {
    start_case "the host keeps its input" 640x480
    start_host
    start_preview_in_host
    wait_for area_shows_picture 152x112+40+30 "$work/a.png" || fail "the host's area stays black"
    xdotool mousemove 100 80 click 1 click 3
    # Each key is typed at once after the focus moves, before the preview can hand it back.
    local window key=a round
    for window in "$host_id" "$child_id"; do
        for round in 1 2 3 4 5; do
            xdotool windowfocus "$window" key "$key"
        done
        wait_for test "$(grep -c -x "key $key" "$work/case/host.out")" == 5 ||
            fail "keys typed while $window had the focus did not all reach the host: $(grep -c -x "key $key" "$work/case/host.out") of 5"
        key=b
    done
    [[ $(grep -c -x -e 'click 1' -e 'click 3' "$work/case/host.out") == 2 ]] ||
        fail "the clicks on the preview did not reach the host: $(tail -n +2 "$work/case/host.out")"
    picture_changes 152x112+40+30 100 || fail "the picture stopped"
    running || fail "input meant for the host ended the preview"
    kill -USR1 "$host_pid"
    expect_exit 0 "after the host's window ended"
    end_case
}

# Whether the figure in a picture of 152 x 112 pixels (the default host's and the popup's size)
# is, as on an unscaled desktop, about 99 pixels wide and centred, so inside it on every side.
figure_centred() {
    local box w h x y
    box=$(convert "$1" -format '%@' info:)
    IFS='x+' read -r w h x y <<<"$box"
    ((x > 0 && y > 0 && x + w < 152 && y + h < 112)) &&
        ((2 * x + w >= 149 && 2 * x + w <= 155 && 2 * y + h >= 109 && 2 * y + h <= 115))
}

# Checks that the 152 x 112 area shows the figure with one picture pixel per device pixel.
expect_unscaled_figure() {
    local area=$1
    wait_for area_shows_picture "$area" "$work/a.png" || fail "the preview stays black"
    (($(brightest "$work/a.png" 76x56+76+56) > 0)) || fail "the bottom right quarter stays black"
    figure_centred "$work/a.png" ||
        fail "the figure is not centred: $(convert "$work/a.png" -format '%@' info:)"
}

# On a scaled desktop, at a whole or a fractional scale, the preview covers exactly the host's
# window in device pixels, the popup is 152 x 112 device pixels, and the picture has one pixel
# per device pixel.
case_scaled_desktop() {
    local scale child host
    for scale in QT_SCALE_FACTOR=2 Xft.dpi=192 QT_SCALE_FACTOR=1.5; do
        start_case "scaled desktop, $scale" 640x480
        case $scale in
            Xft.dpi=*)
                xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	${scale#*=}"
                ;;
            *) export QT_SCALE_FACTOR=${scale#*=} ;;
        esac
        start_host
        start_preview_in_host
        child=$(xwininfo -id "$child_id" | grep -e 'Absolute upper-left' -e 'Width:' -e 'Height:')
        host=$(xwininfo -id "$host_id" | grep -e 'Absolute upper-left' -e 'Width:' -e 'Height:')
        [[ $child == "$host" ]] || fail "the preview window is not the host's: $child"
        expect_unscaled_figure 152x112+40+30
        kill -USR1 "$host_pid"
        expect_exit 0 "after the host's window ended"

        start_popup
        [[ $(xwininfo -id "$popup_id" | grep -c -e 'Width: 152' -e 'Height: 112') == 2 ]] ||
            fail "the popup is not 152 x 112 device pixels"
        expect_unscaled_figure 152x112+0+0
        xdotool key --window "$popup_id" Escape 2>/dev/null
        expect_exit 0 "after Escape"
        unset QT_SCALE_FACTOR
        end_case
    done
}

# A handle that names no window: a message, exit code 1, nothing drawn.
case_no_such_window() {
    start_case "no such window" 640x480
    screenshot "$work/before.png"
    start_vennora /p 12345
    expect_exit 1
    grep -q 12345 "$work/case/vennora.err" || fail "no message naming the window"
    screen_unchanged_since "$work/before.png" || fail "something was drawn"
    [[ -z $(xdotool search --name 'Dorivir_Vennora|Vorarodav' 2>/dev/null) ]] || fail "a window was left"
    end_case
}

# No handle: a visible, topmost 152 x 112 popup named "Vorarodav" at the screen's corner.
case_popup_without_handle() {
    start_case "popup without a handle" 640x480
    start_popup
    local info
    info=$(xwininfo -id "$popup_id")
    [[ $(grep -c -e 'Width: 152' -e 'Height: 112' -e 'Absolute upper-left X:  0' \
        -e 'Absolute upper-left Y:  0' <<<"$info") == 4 ]] || fail "popup geometry: $info"
    xprop -id "$popup_id" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the popup is not topmost"
    wait_for area_shows_picture 152x112+0+0 "$work/a.png" || fail "the popup stays black"
    xdotool key --window "$popup_id" Escape 2>/dev/null
    expect_exit 0 "after Escape"
    end_case
}

case_draws_inside_the_host
case_large_host_is_clipped
case_key_press_asks_for_the_password
case_key_press_ends_without_password
case_host_keeps_its_input
case_scaled_desktop
case_no_such_window
case_popup_without_handle
