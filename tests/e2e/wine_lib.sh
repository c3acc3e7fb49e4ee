# Plumbing shared by the end-to-end scripts of the Windows program under Wine: a Wine prefix in
# the script's work folder whose processes end with the script, one X server for the script,
# vennora.scr started in the background, and the log of the fake host password library. Sourced
# after e2e_lib.sh; the script sets `scr` to the program (and `fixtures` to the folder of the
# fake libraries, if it uses them).
# shellcheck shell=bash disable=SC2154 # work comes from e2e_lib.sh, scr from the script

export WINEPREFIX=$work/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# The prefix's shell folders (Pictures, Documents, ...) link to a home of the script's own, so
# nothing the program saves there reaches the user's.
export HOME=$work/home
mkdir -p "$HOME"
stop_wine() { wineserver -k 2>/dev/null || true; }
cleanup_hooks+=(stop_wine)

# Starts an X server of the given size (e.g. 640x480) and makes the Wine prefix on it, as the
# script's first case.
start_wine() {
    start_case "Wine prefix" "$1"
    make_wine_prefix
}

# Starts an X server with two monitors of 1024 x 768 side by side, the left one primary, and
# makes the Wine prefix on it, as the script's first case. Wine takes monitors from RandR's
# CRTCs, not from RandR's monitors, so the two are two X screens of a Xephyr joined by
# Xinerama (inside an Xvfb of 2048 x 768), and Wine is told to read Xinerama.
start_wine_two_monitors() {
    start_case "Wine prefix on two monitors" 2048x768
    start_x_server Xephyr +xinerama -screen 1024x768 -screen 1024x768 -nolisten tcp -noreset
    background+=("$x_server_pid")
    make_wine_prefix
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1 ||
        fail "cannot turn RandR off for Wine"
    stop_wine
}

make_wine_prefix() {
    local begin
    begin=$(now_ms)
    wineboot -i >/dev/null 2>&1 || fail "wineboot failed"
    echo "ok [$case_name] made in $(($(now_ms) - begin)) ms"
}

# Starts vennora.scr under Wine in the background with the given arguments; sets vennora_pid.
start_scr() {
    wine "$scr" "$@" </dev/null >"$work/case/vennora.out" 2>"$work/case/vennora.err" &
    vennora_pid=$!
    background+=("$vennora_pid")
}

# ---- The fake host password library: "PASSWORD.CPL" from the script's `fixtures` folder ----
calls_log=$work/calls.log
calls() { tr -d '\r' 2>/dev/null <"$calls_log" || true; }
asked() { (($(calls | grep -c '^VerifyScreenSavePwd') >= $1)); }
answered() { (($(calls | grep -c '^unload PASSWORD.CPL') >= $1)); }

# What a failure shows: the program's errors and the library's calls, if any.
show_logs() {
    show_file "$work/case/vennora.err" vennora
    show_file "$calls_log" calls
}

# Has the fake library log its calls into calls_log. After start_wine: Wine names the file for
# the library.
log_password_calls() {
    FAKE_PASSWORD_LOG=$(winepath -w "$calls_log" 2>/dev/null | tr -d '\r')
    export FAKE_PASSWORD_LOG
}

# The fake library's dialog window: with keep_password_dialog_open, each verification shows it
# until the test calls release_password_dialog (the library removes the file as it closes).
dialog_release=$work/dialog.release
keep_password_dialog_open() {
    rm -f "$dialog_release"
    FAKE_PASSWORD_DIALOG_RELEASE=$(winepath -w "$dialog_release" 2>/dev/null | tr -d '\r')
    export FAKE_PASSWORD_DIALOG_RELEASE
}
release_password_dialog() { touch "$dialog_release"; }
no_password_dialog() { unset FAKE_PASSWORD_DIALOG_RELEASE; }
password_dialog_shown() { [[ -n $(visible_window '^Vennora password$') ]]; }
# Whether the open dialog has handed on a mouse movement to the pointer's place "X,Y".
dialog_passed_move() { calls | grep -qx "dialog passed a mouse move at $1"; }

# Starts a password case: the fake library in the system folder or not ("present", "absent"),
# "ScreenSaveUsePassword" as a number (as the display settings store it), the library's answers,
# an empty log.
start_password_case() {
    local system32=$WINEPREFIX/drive_c/windows/system32
    case_name=$1
    if [[ $2 == present ]]; then
        cp "$fixtures/PASSWORD.CPL" "$system32/password.cpl"
    else
        rm -f "$system32/password.cpl"
    fi
    wine reg add 'HKCU\Control Panel\Desktop' /v ScreenSaveUsePassword /t REG_DWORD /d "$3" /f \
        >/dev/null 2>&1 || fail "cannot set ScreenSaveUsePassword"
    export FAKE_PASSWORD_ANSWERS=$4
    rm -f "$calls_log"
}
