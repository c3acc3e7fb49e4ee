#!/bin/bash
# Monitors that come and go while the full-screen saver runs (an X server of 2048 x 768 whose
# RandR monitors are set and deleted with xrandr): a monitor added gets a window showing the
# figure, a monitor removed loses its window, the saver's own window follows the primary monitor,
# and a movement over a monitor added during the run ends it with exit code 0.
set -euo pipefail

: "${VENNORA:?}" "${VENNORA_BUILD_DIR:?}"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# The places of the saver's viewable top-level windows (those of its process whose parent is the
# root window; a native child, such as the surface the X server paints, is no window of its own),
# one "x y width height" a line, sorted.
saver_windows() {
    local id tree
    for id in $(xdotool search --onlyvisible --pid "$vennora_pid" 2>/dev/null); do
        tree=$(xwininfo -tree -id "$id" 2>/dev/null) || continue
        [[ $(awk '/Root window id:/ {print $4}' <<<"$tree") == $(awk '/Parent window id:/ {print $4}' <<<"$tree") ]] ||
            continue
        window_geometry "$id"
    done | sort
}
windows_are() { [[ $(saver_windows) == "$1" ]]; }

add_right_monitor() {
    xrandr --setmonitor right 1024/271x768/203+1024+0 none >/dev/null 2>&1 ||
        fail "xrandr cannot add a monitor"
}

# Runs a command that changes the monitors, then waits until the saver's windows are at the given
# places. In a Release build that must take at most a second, as a user would notice a later one.
expect_windows_within_a_second() {
    local expected=$1 what=$2 start took
    shift 2
    "$@"
    start=$(now_ms)
    wait_for windows_are "$expected" || fail "after $what the windows are at: $(saver_windows)"
    took=$(($(now_ms) - start))
    if [[ $build_type == Release ]]; then
        ((took <= 1000)) || fail "the windows followed $took ms after $what, later than 1 s"
    fi
    echo "   the windows followed $took ms after $what"
}

only_left="0 0 1024 768"
both=$'0 0 1024 768\n1024 0 1024 768'

start_case "a monitor added gets the figure, removed it loses its window, added again a movement over it ends the run" \
    2048x768
xrandr --setmonitor '*left' 1024/271x768/203+0+0 screen >/dev/null 2>&1 ||
    fail "xrandr cannot define the left monitor"
mkdir -p "$XDG_CONFIG_HOME/Dorivir_Vennora"
xdotool mousemove 500 300
start_vennora /s
wait_for window_shown '^Full$' || fail "no full-screen window"
wait_for windows_are "$only_left" || fail "the windows are at: $(saver_windows)"
wait_for area_shows_picture "$left_monitor" "$work/left.png" || fail "no figure on the left monitor"

expect_windows_within_a_second "$both" "a monitor was added" add_right_monitor
wait_for same_on_both_monitors || fail "the added monitor does not show the figure"
both_monitors_change || fail "a monitor shows no new frame after one was added"

expect_windows_within_a_second "$only_left" "a monitor was removed" xrandr --delmonitor right
running || fail "ended when a monitor was removed"
picture_changes "$left_monitor" 0 || fail "the figure stopped when a monitor was removed"

expect_windows_within_a_second "$both" "the monitor was added again" add_right_monitor
wait_for same_on_both_monitors || fail "the monitor added again does not show the figure"
xdotool mousemove 1500 300
expect_exit 0 "after a movement over the monitor added"
end_case

# The left monitor holds the screen's one output: removed, it gives way to the server's own
# monitor of the whole screen, which is not primary.
start_case "the primary monitor removed: the saver's window moves to the new primary, the server's whole-screen monitor gets one, a key ends it" \
    2048x768
split_into_two_monitors left
mkdir -p "$XDG_CONFIG_HOME/Dorivir_Vennora"
xdotool mousemove 500 300
start_vennora /s
wait_for window_shown '^Full$' || fail "no full-screen window"
full=$window_id
wait_for windows_are "$both" || fail "the windows are at: $(saver_windows)"
expect_windows_within_a_second $'0 0 2048 768\n1024 0 1024 768' "the primary monitor was removed" \
    xrandr --delmonitor left
[[ $(window_geometry "$full") == "1024 0 1024 768" ]] ||
    fail "the saver's own window is at $(window_geometry "$full"), not over the new primary"
picture_changes "$right_monitor" 0 || fail "no moving figure on the monitor left"
xdotool key space
expect_exit 0 "after a key press"
end_case
