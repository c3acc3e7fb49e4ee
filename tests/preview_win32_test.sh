#!/bin/bash
# The Windows preview (/p) under Wine, on an X server and in a Wine prefix of its own: the child
# window it makes in the window of a host in another process, its end when the host destroys
# that window or is killed, and the popup made without a handle, which draws the
# figure, ignores the mouse and ends on a key press.
# Usage: preview_win32_test.sh VENNORA_SCR HOST_WINDOW_WIN32
set -euo pipefail
scr=$1 host=$2
# shellcheck source-path=SCRIPTDIR source=e2e/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e/e2e_lib.sh"
# shellcheck source-path=SCRIPTDIR source=e2e/wine_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e/wine_lib.sh"

show_logs() {
    show_file "$work/case/vennora.err" vennora 20
    show_file "$work/host.out" host
}

# Whether the host's area (200 x 150 at 40, 30) shows mostly its magenta background; leaves its
# screenshot in the file given.
host_shown() {
    screenshot "$1" 200x150+40+30 2>/dev/null && (($(magenta_pixels "$1") > 200 * 150 * 9 / 10))
}

# Starts the host fixture (its window 200 x 150 at 40, 30, destroyed once $work/destroy exists)
# and the preview inside it; sets host_pid and hwnd and checks the child window the host holds.
start_host_and_preview() {
    rm -f "$work/destroy" "$work/host.out"
    wine "$host" 200 150 40 30 "$(winepath -w "$work/destroy")" </dev/null >"$work/host.out" \
        2>/dev/null &
    host_pid=$!
    background+=("$host_pid")
    wait_for test -s "$work/host.out" || fail "the host window did not appear"
    hwnd=$(head -1 "$work/host.out" | tr -d '\r')
    [[ $hwnd =~ ^[0-9]+$ ]] || fail "the host printed \"$hwnd\" for its window"
    wait_for host_shown "$work/host.png" || fail "the host window does not show"

    local begin expected
    begin=$(now_ms)
    start_scr /p "$hwnd"
    # WS_CHILD | WS_VISIBLE | WS_DISABLED, covering the host's client area.
    expected="child PointsClass Dorivir_Vennora 58000000 200x150"
    wait_for host_reports "$expected" ||
        fail "the host holds no \"$expected\": $(grep child "$work/host.out" | tr -d '\r')"
    echo "   child window after $(($(now_ms) - begin)) ms"
}
host_reports() { tr -d '\r' <"$work/host.out" | grep -qx "$1"; }

start_wine 640x480

# Wine 8 draws nothing into a child window whose top-level window belongs to another process
# (such a child has no drawing surface of its own there), so the host reports what it holds and
# the picture itself is checked in the popup below, which runs the same window procedure.
case_name="child of the host's window"
start_host_and_preview
sleep 0.5
running || fail "the preview ended by itself"
last_child=$(grep child "$work/host.out" | tail -1 | tr -d '\r')
[[ $last_child == "child PointsClass Dorivir_Vennora 58000000 200x150" ]] ||
    fail "the child window changed: $last_child"
touch "$work/destroy"
wait_for grep -q destroyed "$work/host.out" || fail "the host did not destroy its window"
begin=$(now_ms)
expect_exit 0 "after the host's window ended"
echo "   ended $(($(now_ms) - begin)) ms after the host's window"
echo "ok [$case_name]"

# A host that is killed never destroys its window itself; the preview still ends.
case_name="host killed"
start_host_and_preview
kill -KILL "$host_pid"
wait "$host_pid" 2>/dev/null || true
forget_pid "$host_pid"
begin=$(now_ms)
expect_exit 0 "after the host was killed"
echo "   ended $(($(now_ms) - begin)) ms after the host was killed"
echo "ok [$case_name]"

case_name="popup without a handle"
start_scr /p
wait_for window_shown '^Vorarodav$' || fail "no popup named Vorarodav"
geometry=$(xwininfo -id "$window_id")
for line in 'Absolute upper-left X:  0' 'Absolute upper-left Y:  0' 'Width: 152' 'Height: 112'; do
    grep -q "$line" <<<"$geometry" || fail "the popup is not 152 x 112 at 0, 0: no \"$line\""
done
wait_for area_shows_picture 152x112+0+0 "$work/p.png" || fail "the popup stays black"
picture_changes 152x112+0+0 100 || fail "the popup's picture does not change"
xdotool mousemove 70 50 mousemove 90 60 click 1
picture_changes 152x112+0+0 100 && running || fail "the mouse ended the popup"
focus_window "$window_id"
xdotool key space
expect_exit 0 "after a key press"
echo "ok [$case_name]"
