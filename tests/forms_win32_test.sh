#!/bin/bash
# The forms' Windows windows under Wine, on an X server and in a Wine prefix of its own: runs the
# test program that opens the settings form and the save dialog and drives their controls.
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
wine "$program" --gtest_brief=1 "$@" </dev/null || fail "the forms' tests failed"
end_case
