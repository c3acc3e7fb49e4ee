#!/bin/bash
# The full-screen saver (/s) against a real X server with no window manager: it covers the
# screen and animates, tolerates 5 pixels of pointer movement and ends on 6 along either axis
# or on a key, writes its first-run settings, and asks the host password library before ending.
# Each case has its own Xvfb.
set -euo pipefail

: "${VENNORA:?}" "${VENNORA_BUILD_DIR:?}"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
password_libs=$VENNORA_BUILD_DIR/fixtures/password_libs
screen_width=1024
screen_height=768
screen=${screen_width}x$screen_height
whole_screen=$screen+0+0

# Each case starts with the saver's settings folder in place.
start_saver_case() {
    start_case "$1" "$screen"
    mkdir -p "$XDG_CONFIG_HOME/Dorivir_Vennora"
}

# Starts the saver with the given arguments and waits until its window is up and frames are
# drawn (the timer ticks only while the application is active, so by then it also holds the
# keyboard and the pointer). Sets saver_window, start_x and start_y.
start_saver() {
    start_vennora "$@"
    wait_for window_shown '^Full$' || fail "no full-screen window"
    saver_window=$window_id
    wait_for area_not_black "$whole_screen" "$work/a.png" || fail "nothing is drawn"
    eval "$(xdotool getmouselocation --shell)"
    start_x=$X start_y=$Y
}

# Stores the saver's options (Speed Bright Vennora Size Segment Blur Rands Circle, as numbers)
# as an earlier run or a hand edit would have.
write_settings() {
    local names=(Speed Bright Vennora Size Segment Blur Rands Circle) i
    {
        printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\n'
        for i in "${!names[@]}"; do
            printf '"%s"=dword:%08x\n' "${names[$i]}" "$((${1:?} + 0))"
            shift
        done
    } >"$XDG_CONFIG_HOME/Dorivir_Vennora/registry.reg"
}

# Starts the saver with settings that may show nothing, and waits until its window is up and
# its frame timer has ticked for a while (VENNORA_DEBUG_FPS reports the rate once a second).
start_saver_ticking() {
    VENNORA_DEBUG_FPS=1 start_vennora /s
    wait_for window_shown '^Full$' || fail "no full-screen window"
    wait_for grep -qE '^vennora: [1-9][0-9]* frames/s' "$work/case/vennora.err" ||
        fail "the frame timer does not tick"
}

animating() { picture_changes "$whole_screen" 0; }

# Checks that the saver goes on after `what`: two new frames reach the screen, so its loop has
# gone round past the event, and its window is still up.
expect_running() {
    animating && animating || fail "no new frame after $1"
    window_shown '^Full$' && running || fail "ended after $1"
}

# How many times the host's password check was asked, and whether at least `count` times.
asked_count() { grep -c '^VerifyScreenSavePwd' "$FAKE_PASSWORD_LOG" 2>/dev/null || true; }
asked() {
    local count
    count=$(asked_count)
    ((${count:-0} >= $1))
}

start_saver_case "covers the screen, animates and writes the first-run settings"
start_saver /s
geometry=$(window_geometry "$saver_window")
[[ $geometry == "0 0 $screen_width $screen_height" ]] ||
    fail "window at $geometry, not over the whole screen"
expect_cursor blank "while running"
screenshot "$work/shot.png"
outside=$((screen_width - 640))x$((screen_height - 480))+640+480
(($(brightest "$work/shot.png" "$outside") > 0)) || fail "the figure stays in a 640x480 corner"
animating || fail "two frames a second apart are the same"
registry=$XDG_CONFIG_HOME/Dorivir_Vennora/registry.reg
[[ -f $registry ]] || fail "no registry file written"
grep -q 'Dorivir_Vennora' "$registry" || fail "the settings key is missing"
for value in Speed Bright Vennora Size Segment Blur Rands Circle; do
    grep -q "\"$value\"=dword:" "$registry" || fail "\"$value\" not written"
done
grep -q '"Bright"=dword:00000064' "$registry" || fail "full-screen Bright default is not 100"
end_case

start_saver_case "5 pixels right and down are tolerated, 6 right end it"
start_saver /s
xdotool mousemove $((start_x + 5)) $((start_y + 5))
expect_running "a movement of 5 pixels right and down"
xdotool mousemove $((start_x + 6)) "$start_y"
expect_exit 0 "after a movement of 6 pixels right"
end_case

start_saver_case "6 pixels up end it"
start_saver /s
xdotool mousemove "$start_x" $((start_y - 5))
expect_running "a movement of 5 pixels up"
xdotool mousemove "$start_x" $((start_y - 6))
expect_exit 0 "after a movement of 6 pixels up"
end_case

start_saver_case "mouse buttons alone do not end it, a key press does"
start_saver /s
xdotool click 1
expect_running "a button press"
expect_window_gone_within 1 '^Full$' "a key press" xdotool key Shift_L
expect_exit 0 "after a key press"
end_case

# A password dialog that the host library opens on its own connection gets the keyboard, the
# pointer and a visible cursor while it is open; after a refusal the saver holds the keyboard
# again, so a key typed while another window has the focus asks again.
case_password_dialog_gets_the_input() {
    start_saver_case "the host's password dialog gets the keyboard and the pointer"
    export LD_LIBRARY_PATH=$password_libs/dialog FAKE_PASSWORD_LOG=$work/case/calls.log
    write_password_setting 1
    start_host 200 100 700 500
    start_saver /s
    local dialog='^Vennora password$'
    xdotool key x
    wait_for window_shown "$dialog" || fail "no password dialog after a key press"
    wait_for grep -q '^dialog keyboard=' "$FAKE_PASSWORD_LOG" || fail "the dialog did not start"
    grep -qx 'dialog keyboard=ok pointer=free' "$FAKE_PASSWORD_LOG" ||
        fail "the saver kept its grabs: $(grep '^dialog' "$FAKE_PASSWORD_LOG")"
    expect_cursor visible "while the password dialog is open"
    focus_window "$window_id"
    xdotool key Escape
    wait_for grep -qx 'dialog key Escape' "$FAKE_PASSWORD_LOG" || fail "the dialog got no key"
    wait_for no_visible_window "$dialog" || fail "the dialog stays open"
    expect_running "a refused password"
    expect_cursor blank "after a refused password"
    focus_window "$host_id"
    xdotool key y
    wait_for window_shown "$dialog" || fail "a key typed into another window did not ask again"
    ! grep -q '^key' "$work/case/host.out" || fail "the saver lost the keyboard to another window"
    focus_window "$window_id"
    xdotool key Return
    expect_exit 0 "after an accepted password"
    [[ $(asked_count) == 2 ]] || fail "not asked twice"
    end_case
}

# A closing dialog uncovers the saver under a pointer that has not moved: that asks nothing; the
# next real movement asks again.
case_refused_movement_asks_on_the_next_movement() {
    start_saver_case "a refused movement asks again on the next movement only"
    export LD_LIBRARY_PATH=$password_libs/dialog FAKE_PASSWORD_LOG=$work/case/calls.log
    write_password_setting 1
    start_saver /s
    local dialog='^Vennora password$' round
    for round in 1 2; do
        xdotool mousemove $((300 + 10 * round)) 200
        wait_for window_shown "$dialog" || fail "movement $round did not ask for the password"
        focus_window "$window_id"
        xdotool key Escape
        wait_for no_visible_window "$dialog" || fail "the dialog stays open"
        expect_running "a refused password"
        [[ $(asked_count) == "$round" ]] || fail "asked $(asked_count) times after $round movements"
    done
    xdotool key x
    wait_for window_shown "$dialog" || fail "no password dialog after a key press"
    focus_window "$window_id"
    xdotool key Return
    expect_exit 0 "after an accepted password"
    end_case
}

start_saver_case "a refused password keeps it running, an accepted one ends it"
export LD_LIBRARY_PATH=$password_libs FAKE_PASSWORD_ANSWERS=01 FAKE_PASSWORD_LOG=$work/case/calls.log
write_password_setting 1
start_saver /s
xdotool key x
wait_for asked 1 || fail "the password was not asked"
expect_running "a refused password"
[[ $(asked_count) == 1 ]] || fail "asked $(asked_count) times after one key press"
grep -q "^VerifyScreenSavePwd $saver_window\$" "$FAKE_PASSWORD_LOG" ||
    fail "the password dialog's owner is not the saver window $saver_window"
expect_cursor blank "after a refused password"
xdotool key x
expect_exit 0 "after an accepted password"
[[ $(asked_count) == 2 ]] || fail "the password was not asked again"
end_case

case_password_dialog_gets_the_input
case_refused_movement_asks_on_the_next_movement

start_saver_case "a hand-edited Blur of 0 shows black, and one key press ends it"
write_settings 10 100 1 10 5 0 0 1
start_saver_ticking
screenshot "$work/shot.png"
(($(brightest "$work/shot.png") == 0)) || fail "an empty figure is not black"
xdotool key space
expect_exit 0 "after one key press"
end_case

start_saver_case "a hand-edited Size of 10000 with one segment still ends on a key press at once"
write_settings 10 100 1 10000 1 10 0 0
start_saver_ticking
area_not_black "$whole_screen" "$work/shot.png" || fail "nothing is drawn"
xdotool key space
# The frame timer's rate above (1 frame/s or more, rounded) shows frames of well under two
# seconds; before the rings past the image were left out, one took many seconds.
expect_exit 0 "after one key press"
end_case

start_saver_case "no argument runs the saver too"
start_saver
xdotool key Escape
expect_exit 0 "after a key press"
end_case

start_saver_case "/a hands the password change to the host library"
export LD_LIBRARY_PATH=$password_libs FAKE_PASSWORD_LOG=$work/case/calls.log
code=0
"$VENNORA" /a 1234 </dev/null >"$work/case/vennora.out" 2>"$work/case/vennora.err" || code=$?
((code == 0)) || fail "exit code $code"
grep -qx 'PwdChangePasswordA SCRSAVE 1234 0 0' "$FAKE_PASSWORD_LOG" ||
    fail "the host's entry was not called with SCRSAVE, 1234, 0, 0"
end_case
