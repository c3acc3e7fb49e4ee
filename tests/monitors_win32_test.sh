#!/bin/bash
# The Windows full-screen saver under Wine on two monitors side by side, on an X server and in a
# Wine prefix of its own: each monitor shows the same moving frame stretched over it, a movement
# of 5 pixels over the second monitor is tolerated and one of 10 ends the run with exit code 0,
# and a click there leaves it running while a key ends it. While the host's password dialog is
# open (the fake "PASSWORD.CPL" disables the saver's window and handles its messages, as a dialog
# box does), movements over the second monitor ask nothing more.
# Usage: monitors_win32_test.sh VENNORA_SCR PASSWORD_FIXTURE_DIR
set -euo pipefail
scr=$1 fixtures=$2
# shellcheck source-path=SCRIPTDIR source=e2e/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e/e2e_lib.sh"
# shellcheck source-path=SCRIPTDIR source=e2e/wine_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e/wine_lib.sh"

# Starts the saver with the pointer on the second monitor and waits until its window covers the
# primary one and both monitors show the same frame; sets window_id.
start_saver() {
    xdotool mousemove 1500 300
    start_scr /s
    wait_for window_shown '^Full$' || fail "no window named Full"
    wait_for same_on_both_monitors || fail "the monitors do not show the same figure"
    [[ $(window_geometry "$window_id") == "0 0 1024 768" ]] ||
        fail "the window is at $(window_geometry "$window_id"), not over the primary monitor"
}

expect_running() {
    both_monitors_change || fail "a monitor shows no new frame after $1"
    running || fail "ended after $1"
}

start_wine_two_monitors

case_name="both monitors animate, 5 pixels on the second are tolerated, 10 end it"
start_saver
expect_running "the start"
xdotool mousemove 1505 305
expect_running "a movement of 5 pixels on the second monitor"
xdotool mousemove 1510 300
expect_exit 0 "after a movement of 10 pixels on the second monitor"
echo "ok [$case_name]"

case_name="a click on the second monitor does not end it, a key does"
start_saver
xdotool click 1
expect_running "a click on the second monitor"
focus_window "$window_id"
xdotool key space
expect_exit 0 "after a key press"
echo "ok [$case_name]"

log_password_calls
start_password_case "while the password dialog is open, movements over the second monitor ask nothing" \
    present 1 01
keep_password_dialog_open
start_saver
xdotool mousemove 1510 300
wait_for password_dialog_shown || fail "a movement of 10 pixels did not ask"
xdotool mousemove 1530 320 mousemove 1560 340
# The dialog's loop has handed the last movement to the saver's window over the second monitor
# (or the saver asked again from within it).
moved_or_asked_again() { dialog_passed_move 1560,340 || asked 2; }
wait_for moved_or_asked_again || fail "the movements did not reach the saver's windows: $(calls)"
[[ $(calls | grep -c '^VerifyScreenSavePwd') == 1 ]] ||
    fail "movements while the dialog was open asked again: $(calls)"
password_dialog_shown || fail "the dialog closed before the test released it"
release_password_dialog
wait_for answered 1 || fail "the password dialog did not close"
expect_running "a refused password"
[[ $(calls | grep -c '^VerifyScreenSavePwd') == 1 ]] ||
    fail "the dialog's closing asked again: $(calls)"
xdotool mousemove 1600 340
wait_for asked 2 || fail "a movement after the refusal did not ask again"
wait_for password_dialog_shown || fail "the second verification shows no dialog"
release_password_dialog
expect_exit 0 "after the password was accepted"
no_password_dialog
echo "ok [$case_name]"
