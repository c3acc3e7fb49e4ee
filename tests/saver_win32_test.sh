#!/bin/bash
# The Windows full-screen saver under Wine, on an X server and in a Wine prefix of its own: with
# an empty registry key it stores the first-run settings, covers the screen with the moving
# figure, and ends with exit code 0 on a key press or a mouse movement of more than 5 pixels,
# not on a smaller one.
# Usage: saver_win32_test.sh VENNORA_SCR
set -euo pipefail
scr=$1
# shellcheck source-path=SCRIPTDIR source=e2e/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e/e2e_lib.sh"
# shellcheck source-path=SCRIPTDIR source=e2e/wine_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e/wine_lib.sh"

# Starts the saver with the pointer at 300, 200 and waits until its window covers the screen
# and shows the figure; sets window_id.
start_saver() {
    xdotool mousemove 300 200
    local begin
    begin=$(now_ms)
    start_scr "$@"
    wait_for 20 window_shown '^Full$' || fail "no window named Full"
    wait_for 10 area_shows_picture 640x480+0+0 "$work/screen.png" ||
        fail "the screen stays black"
    echo "   figure shown $(($(now_ms) - begin)) ms after the start"
}

start_wine 640x480

case_name="/s with an empty registry key"
wine reg delete 'HKCU\Software\Dorivir_Vennora' /f >/dev/null 2>&1 || true
start_saver /s
geometry=$(xwininfo -id "$window_id")
for line in 'Absolute upper-left X:  0' 'Absolute upper-left Y:  0' 'Width: 640' 'Height: 480'; do
    grep -q "$line" <<<"$geometry" || fail "the window does not cover the screen: no \"$line\""
done
picture_changes 640x480+0+0 0.5 1000 || fail "the figure does not move"
stored=$(wine reg query 'HKCU\Software\Dorivir_Vennora' 2>/dev/null | tr -d '\r')
for value in 'Speed    REG_DWORD    0xa' 'Bright    REG_DWORD    0x64' \
    'Vennora    REG_DWORD    0x1' 'Size    REG_DWORD    0xa' 'Segment    REG_DWORD    0x5' \
    'Blur    REG_DWORD    0x7' 'Rands    REG_DWORD    0x0' 'Circle    REG_DWORD    0x1' \
    'Path_Wall    REG_SZ    C:\Windows'; do
    grep -qxF "    $value" <<<"$stored" || fail "no \"$value\" stored; the key holds: $stored"
done
running || fail "the saver ended by itself"
xdotool windowfocus "$window_id" sleep 0.2 key space
# Without a window manager Wine waits 2 s for the X server to confirm that the hidden
# full-screen window is withdrawn.
begin=$(now_ms)
expect_exit 5 0 "after a key press"
echo "   ended $(($(now_ms) - begin)) ms after the key press"
echo "ok [$case_name]"

case_name="mouse movements without a switch"
start_saver
xdotool mousemove 303 197
sleep 1
running || fail "a movement of 3 pixels ended the saver"
xdotool mousemove 310 200
begin=$(now_ms)
expect_exit 5 0 "after a movement of 10 pixels"
echo "   ended $(($(now_ms) - begin)) ms after the movement"
echo "ok [$case_name]"
