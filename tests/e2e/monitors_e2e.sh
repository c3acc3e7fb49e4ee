#!/bin/bash
# The full-screen saver on two monitors side by side (an X server of 2048 x 768 split into two
# RandR monitors): each monitor shows the same moving frame stretched over it, and a movement of
# more than 5 pixels over either monitor, or a key, ends the run with exit code 0.
# Each case has its own Xvfb.
set -euo pipefail

: "${VENNORA:?}" "${VENNORA_BUILD_DIR:?}"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# Starts a case on two monitors, the one named (left or right) primary.
start_monitors_case() {
    start_case "$1" 2048x768
    split_into_two_monitors "$2"
    mkdir -p "$XDG_CONFIG_HOME/Dorivir_Vennora"
}

# Starts the saver with the pointer at the given place and waits until its window is up and
# both monitors show the same frame.
start_saver_at() {
    xdotool mousemove "$1" "$2"
    start_vennora /s
    wait_for window_shown '^Full$' || fail "no full-screen window"
    wait_for same_on_both_monitors || fail "the monitors do not show the same figure"
}

# Checks that the saver goes on after `what`: each monitor shows a new frame, and the window is
# still up.
expect_running() {
    both_monitors_change || fail "a monitor shows no new frame after $1"
    window_shown '^Full$' && running || fail "ended after $1"
}

for primary in left right; do
    # The pointer starts on the other monitor, the one the saver's own window does not cover.
    if [[ $primary == left ]]; then
        window_x=0 pointer_x=1500
    else
        window_x=1024 pointer_x=500
    fi
    start_monitors_case "$primary monitor primary: both animate, 5 pixels on the other are tolerated, 10 end it" \
        "$primary"
    start_saver_at "$pointer_x" 300
    [[ $(window_geometry "$window_id") == "$window_x 0 1024 768" ]] ||
        fail "the window is at $(window_geometry "$window_id"), not over the $primary monitor"
    expect_cursor blank "while running"
    expect_running "the start"
    xdotool mousemove $((pointer_x + 5)) 305
    expect_running "a movement of 5 pixels on the other monitor"
    xdotool mousemove $((pointer_x + 10)) 300
    expect_exit 0 "after a movement of 10 pixels on the other monitor"
    end_case
done

start_monitors_case "a click on the second monitor does not end it, a key does" left
start_saver_at 1500 300
xdotool click 1
expect_running "a click on the second monitor"
xdotool key space
expect_exit 0 "after a key press"
end_case
