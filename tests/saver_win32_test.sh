#!/bin/bash
# The Windows full-screen saver under Wine, on an X server and in a Wine prefix of its own: with
# an empty registry key it stores the first-run settings, covers the screen with the moving
# figure, and ends with exit code 0 on a key press or a mouse movement of more than 5 pixels,
# not on a smaller one. With the host's password setting on and the fake "PASSWORD.CPL" in the
# system folder, each end attempt asks its VerifyScreenSavePwd with the saver's window as owner:
# a refusal keeps the figure moving, an acceptance ends the run; with the setting off or without
# the library one key ends it without asking.
# Usage: saver_win32_test.sh VENNORA_SCR PASSWORD_FIXTURE_DIR
set -euo pipefail
scr=$1 fixtures=$2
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
    wait_for window_shown '^Full$' || fail "no window named Full"
    wait_for area_shows_picture 640x480+0+0 "$work/screen.png" ||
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
picture_changes 640x480+0+0 1000 || fail "the figure does not move"
stored=$(wine reg query 'HKCU\Software\Dorivir_Vennora' 2>/dev/null | tr -d '\r')
for value in 'Speed    REG_DWORD    0xa' 'Bright    REG_DWORD    0x64' \
    'Vennora    REG_DWORD    0x1' 'Size    REG_DWORD    0xa' 'Segment    REG_DWORD    0x5' \
    'Blur    REG_DWORD    0x7' 'Rands    REG_DWORD    0x0' 'Circle    REG_DWORD    0x1' \
    "Path_Wall    REG_SZ    C:\\users\\$(id -un)\\Pictures"; do
    grep -qxF "    $value" <<<"$stored" || fail "no \"$value\" stored; the key holds: $stored"
done
running || fail "the saver ended by itself"
focus_window "$window_id"
xdotool key space
# Without a window manager Wine waits 2 s for the X server to confirm that the hidden
# full-screen window is withdrawn: the time shown includes that.
begin=$(now_ms)
expect_exit 0 "after a key press"
echo "   ended $(($(now_ms) - begin)) ms after the key press"
echo "ok [$case_name]"

case_name="mouse movements without a switch"
start_saver
xdotool mousemove 303 197
picture_changes 640x480+0+0 1000 && running || fail "a movement of 3 pixels ended the saver"
xdotool mousemove 310 200
begin=$(now_ms)
expect_exit 0 "after a movement of 10 pixels"
echo "   ended $(($(now_ms) - begin)) ms after the movement"
echo "ok [$case_name]"

# ---- The host's password check ----
log_password_calls

# The log of `count` verifications, all with the same owner, each seeing the cursor shown and
# the saver's window "Full" with the screen-saver flag set.
expect_asked() {
    local count=$1 expected="" i owner
    owner=$(sed -n 's/^VerifyScreenSavePwd \([0-9]*\) .*/\1/p' "$calls_log" | head -1)
    [[ -n $owner && $owner != 0 ]] || fail "no owner window handed to the library: $(calls)"
    for ((i = 0; i < count; i++)); do
        expected+="load PASSWORD.CPL"$'\n'"VerifyScreenSavePwd $owner cursor 0"$'\n'
        expected+='owner "Full" saver running 1'$'\n'"unload PASSWORD.CPL"$'\n'
    done
    # The dialog's own lines (movements it handed on) aside.
    [[ $(calls | grep -v '^dialog ')$'\n' == "$expected" ]] || fail "the library's log is not $count verification(s):
$(calls)"
}

start_password_case "password refused, then accepted" present 1 01
start_saver /s
focus_window "$window_id"
xdotool key space
wait_for asked 1 || fail "a key press did not ask for the password"
wait_for answered 1 || fail "the password check did not return"
picture_changes 640x480+0+0 1000 || fail "the figure stopped after the refusal"
running || fail "the saver ended although the password was refused"
expect_asked 1
focus_window "$window_id"
xdotool key space
expect_exit 0 "after the password was accepted"
expect_asked 2
echo "ok [$case_name]"

# A dialog that closes uncovers the saver under a pointer that has not moved: that asks nothing.
start_password_case "a refused movement asks again on the next movement only" present 1 001
keep_password_dialog_open
start_saver /s
for round in 1 2; do
    xdotool mousemove $((300 + 10 * round)) 200
    wait_for asked "$round" || fail "movement $round did not ask for the password"
    wait_for password_dialog_shown || fail "verification $round shows no dialog"
    release_password_dialog
    # Without a window manager Wine takes up to 2 s to withdraw the closed window.
    wait_for answered "$round" || fail "the password dialog did not close"
    picture_changes 640x480+0+0 1000 && running ||
        fail "the saver ended although the password was refused"
    expect_asked "$round"
done
focus_window "$window_id"
xdotool key space
wait_for asked 3 || fail "the key press did not ask for the password"
release_password_dialog
expect_exit 0 "after the password was accepted"
expect_asked 3
no_password_dialog
echo "ok [$case_name]"

for setup in "password setting off|present 0" "password library absent|absent 1"; do
    # shellcheck disable=SC2086
    start_password_case "${setup%|*}" ${setup#*|} 0
    start_saver /s
    focus_window "$window_id"
    xdotool key space
    expect_exit 0 "after a key press"
    [[ -z $(calls) ]] || fail "the library was asked: $(calls)"
    echo "ok [$case_name]"
done
