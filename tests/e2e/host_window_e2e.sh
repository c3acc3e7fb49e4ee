#!/bin/bash
# The saver drawn into a window that a host owns, as XScreenSaver runs it: "--window-id ID" and
# "--root" with XSCREENSAVER_WINDOW. The figure covers the host's window and nothing else,
# animates, follows the window's size, leaves the cursor alone, and the program ends with
# exit code 0 on SIGTERM, SIGINT or the window's end. Each case has its own Xvfb.
set -euo pipefail

: "${VENNORA:?}" "${VENNORA_BUILD_DIR:?}"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# The host's whole area (width x height at 40, 30) shows the figure: no magenta, not black.
host_covered() {
    area_shows_picture "$1x$2+40+30" "$work/covered.png" &&
        [[ $(magenta_pixels "$work/covered.png") == 0 ]]
}

# Drawn over the whole host window and nowhere else, animating, following a resize, cursor
# untouched; SIGTERM (or SIGINT) ends it at once with exit code 0, the host's window stays.
check_hosted_run() {
    local signal=$1
    shot_around_host "$work/before.png" 200 150
    wait_for host_covered 200 150 || fail "the host's window is not covered by the figure"
    picture_changes 200x150+40+30 100 || fail "the figure does not change"
    screen_unchanged_since "$work/before.png" 200 150 ||
        fail "something was drawn outside the host's window"
    xdotool mousemove 140 100
    expect_cursor visible "over the host's window"
    xdotool windowsize "$host_id" 400 300
    wait_for host_covered 400 300 || fail "the figure does not follow the window to 400 x 300"
    xdotool windowsize "$host_id" 120 90
    wait_for host_covered 120 90 || fail "the figure does not follow the window to 120 x 90"
    kill "-$signal" "$vennora_pid"
    expect_exit 0 "after SIG$signal"
    xwininfo -id "$host_id" >/dev/null 2>&1 || fail "the host's window went with the saver"
}

case_window_id() {
    start_case "--window-id: drawn into the host, SIGTERM ends it" 640x480
    start_host 200 150 40 30
    start_vennora --window-id "$(printf '0x%x' "$host_id")"
    check_hosted_run TERM
    end_case
}

case_root_with_xscreensaver_window() {
    start_case "--root with XSCREENSAVER_WINDOW: drawn into the host, SIGINT ends it" 640x480
    start_host 200 150 40 30
    XSCREENSAVER_WINDOW=$(printf '0x%x' "$host_id") start_vennora --root
    check_hosted_run INT
    end_case
}

case_host_destroys_its_window() {
    start_case "-window-id: the host destroying its window ends it" 640x480
    start_host 200 150 40 30
    start_vennora -window-id "$host_id"
    wait_for host_covered 200 150 || fail "the host's window is not covered by the figure"
    kill -USR1 "$host_pid"
    expect_exit 0 "after the host's window ended"
    end_case
}

case_root_window() {
    start_case "--root without XSCREENSAVER_WINDOW: drawn on the root window" 640x480
    start_vennora --root
    wait_for area_shows_picture 640x480+0+0 "$work/root.png" ||
        fail "nothing drawn on the root window"
    picture_changes 640x480+0+0 100 || fail "the figure does not change"
    kill -TERM "$vennora_pid"
    expect_exit 0 "after SIGTERM"
    end_case
}

case_no_such_window() {
    start_case "--window-id naming no window: exit code 1, nothing drawn" 640x480
    screenshot "$work/before.png"
    start_vennora --window-id 0x3fffff0
    expect_exit 1
    grep -q '0x3fffff0' "$work/case/vennora.err" || fail "no message naming the window"
    screen_unchanged_since "$work/before.png" || fail "something was drawn"
    end_case
}

case_window_id
case_root_with_xscreensaver_window
case_host_destroys_its_window
case_root_window
case_no_such_window
