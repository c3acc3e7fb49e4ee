#!/bin/bash
# The save dialog's Windows window under Wine, on an X server and in a Wine prefix of its own: runs
# the test program that opens the dialog and drives its controls.
# Usage: save_dialog_win32_test.sh SAVE_DIALOG_WIN32_TEST [gtest arguments]
set -euo pipefail
program=$1
shift
# shellcheck source-path=SCRIPTDIR source=e2e/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e/e2e_lib.sh"

export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() { wineserver -k 2>/dev/null || true; }
cleanup_hooks+=(stop_wine)
show_logs() { :; }

start_case "save dialog" 800x600
wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
wine "$program" --gtest_brief=1 "$@" </dev/null || fail "the dialog's tests failed"
end_case
