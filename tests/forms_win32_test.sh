#!/bin/bash
# The forms' Windows windows under Wine, on an X server and in a Wine prefix of its own: runs the
# test program that opens the settings form and the save dialog and drives their controls, then
# its scale tests again in the prefix set to 125, 150 and 200 %.
# Usage: forms_win32_test.sh FORMS_WIN32_TEST [gtest arguments]
set -euo pipefail
program=$1
shift
# shellcheck source-path=SCRIPTDIR source=e2e/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e/e2e_lib.sh"

export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() { wineserver -k 2>/dev/null || true; }
cleanup_hooks+=(stop_wine)
show_logs() { :; }

# Room for the settings form at 200 %.
start_case "forms" 1600x1200
wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
VENNORA_FORMS_DPI=96 wine "$program" --gtest_brief=1 "$@" </dev/null ||
    fail "the forms' tests failed"
end_case

# Wine gives every window the one DPI of the prefix, its "LogPixels", fixed when the window is
# made: the scale tests run again with the forms made at 125, 150 and 200 %.
for dpi in 120 144 192; do
    start_case "the forms made at $dpi dpi" 1600x1200
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
        >/dev/null 2>&1 || fail "cannot set LogPixels"
    stop_wine
    VENNORA_FORMS_DPI=$dpi wine "$program" --gtest_brief=1 \
        --gtest_filter='*AtEachScale:*ScalesWithItsMonitor*' "$@" </dev/null ||
        fail "the forms' tests at $dpi dpi failed"
    stop_wine
    end_case
done
