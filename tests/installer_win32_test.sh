#!/bin/bash
# The Windows installer under Wine, on an X server and in a Wine prefix of its own. A silent
# install puts vennora.scr into the 64-bit system folder and one entry into the 64-bit uninstall
# list, leaves the current screen saver alone, and the installed saver shows the figure. A
# silent uninstall leaves nothing but the user's settings and another saver chosen as current.
# Installing over an older version keeps one entry and replaces the program, and uninstalling
# then clears the current saver that names our file (in any letter case). An install driven
# through its pages with the keyboard makes Vennora the current saver, and writes the same
# uninstaller as before.
# Usage: installer_win32_test.sh SETUP VERSION VENNORA_SCR OLD_SETUP OLD_VERSION OLD_SCR
set -euo pipefail
setup=$1 version=$2 scr=$3 old_setup=$4 old_version=$5 old_scr=$6
# shellcheck source-path=SCRIPTDIR source=e2e/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e/e2e_lib.sh"
# shellcheck source-path=SCRIPTDIR source=e2e/wine_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e/wine_lib.sh"

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
desktop_key='HKCU\Control Panel\Desktop'
settings_key='HKCU\Software\Dorivir_Vennora'

start_wine 640x480
drive_c=$WINEPREFIX/drive_c
system32=$drive_c/windows/system32
install_dir="$drive_c/Program Files/Vennora"
installed_scr='C:\windows\system32\vennora.scr'

# A key's values, or nothing when the key does not exist.
reg_values() { wine reg query "$1" 2>/dev/null | tr -d '\r' || true; }
# One value's data, or nothing.
reg_value() {
    wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
        sed -n "s/^    $2    REG_[A-Z_]*    //p" || true
}
# How many entries of the uninstall list, in either registry view, are named Vennora.
entries() {
    { wine reg query "$uninstall_key" /s 2>/dev/null
        wine reg query 'HKLM\Software\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall' /s \
            2>/dev/null; } | tr -d '\r' | grep -c '^    DisplayName    REG_SZ    Vennora$' || true
}

# Runs an installer or uninstaller silently and checks its exit code.
run_silently() { wine "$@" /S </dev/null >/dev/null 2>&1 || fail "$1 $* exits with $?"; }

# The entry as an install of the given version leaves it.
expect_entry() {
    local values
    [[ $(entries) == 1 ]] || fail "$(entries) entries named Vennora, not one"
    values=$(reg_values "$uninstall_key\\Vennora")
    for value in "DisplayName    REG_SZ    Vennora" "DisplayVersion    REG_SZ    $1" \
        "Publisher    REG_SZ    The Vennora authors" \
        "DisplayIcon    REG_SZ    C:\\windows\\system32\\vennora.scr,0" \
        "UninstallString    REG_SZ    \"C:\\Program Files\\Vennora\\uninstall.exe\"" \
        "QuietUninstallString    REG_SZ    \"C:\\Program Files\\Vennora\\uninstall.exe\" /S" \
        "NoModify    REG_DWORD    0x1" "NoRepair    REG_DWORD    0x1"; do
        grep -qxF "    $value" <<<"$values" || fail "the entry lacks \"$value\": $values"
    done
    # The size in KiB: at least the program's.
    local size
    size=$(reg_value "$uninstall_key\\Vennora" EstimatedSize)
    (($(printf '%d' "$size") * 1024 >= $(stat -c %s "$scr"))) ||
        fail "the entry's EstimatedSize $size is smaller than the program"
}

# The installed program is the given file, in the 64-bit system folder only.
expect_installed() {
    cmp -s "$1" "$system32/vennora.scr" || fail "system32\\vennora.scr is not $1"
    [[ ! -e $drive_c/windows/syswow64/vennora.scr ]] || fail "vennora.scr went into syswow64"
    [[ -f $install_dir/uninstall.exe ]] || fail "no uninstaller in $install_dir"
}

# Whether an install has finished: the entry's size is the last value it writes.
entry_written() { [[ -n $(reg_value "$uninstall_key\\Vennora" EstimatedSize) ]]; }

# Whether an uninstall has finished: the uninstaller copies itself away and returns at once.
uninstalled() { [[ ! -e $install_dir && ! -e $system32/vennora.scr && $(entries) == 0 ]]; }

# After an uninstall: none of the installed files or the entry, the user's settings intact.
expect_uninstalled() {
    wait_for uninstalled || fail "the uninstall leaves $(find "$install_dir" "$system32/vennora.scr" \
        2>/dev/null | tr '\n' ' ')and $(entries) entries"
    [[ $(reg_values "$settings_key") == "$1" ]] || fail "the user's settings changed: $(
        reg_values "$settings_key")"
}

case_name="silent install"
run_silently "$setup"
expect_installed "$scr"
expect_entry "$version"
[[ -z $(reg_value "$desktop_key" SCRNSAVE.EXE) ]] ||
    fail "a silent install made Vennora the current saver without being asked"
cp "$install_dir/uninstall.exe" "$work/uninstall.exe"
xdotool mousemove 300 200
start_scr_path=$installed_scr
wine "$start_scr_path" /s </dev/null >"$work/case/vennora.out" 2>"$work/case/vennora.err" &
vennora_pid=$!
background+=("$vennora_pid")
wait_for window_shown '^Full$' || fail "the installed saver shows no window named Full"
wait_for area_shows_picture 640x480+0+0 "$work/screen.png" || fail "the screen stays black"
focus_window "$window_id"
xdotool key space
expect_exit 0 "after a key press"
echo "ok [$case_name]"

case_name="silent uninstall keeps the settings and another current saver"
settings=$(reg_values "$settings_key")
[[ -n $settings ]] || fail "the saver stored no settings"
wine reg add "$desktop_key" /v SCRNSAVE.EXE /t REG_SZ /d 'C:\windows\system32\other.scr' /f \
    >/dev/null 2>&1 || fail "cannot set SCRNSAVE.EXE"
run_silently 'C:\Program Files\Vennora\uninstall.exe'
expect_uninstalled "$settings"
[[ $(reg_value "$desktop_key" SCRNSAVE.EXE) == 'C:\windows\system32\other.scr' ]] ||
    fail "the uninstall changed another current saver"
echo "ok [$case_name]"

case_name="upgrade from $old_version"
wine reg delete "$desktop_key" /v SCRNSAVE.EXE /f >/dev/null 2>&1 || true
run_silently "$old_setup" /CURRENTSAVER
expect_installed "$old_scr"
expect_entry "$old_version"
[[ $(reg_value "$desktop_key" SCRNSAVE.EXE) == "$installed_scr" ]] ||
    fail "/CURRENTSAVER did not make Vennora the current saver"
run_silently "$setup"
expect_installed "$scr"
expect_entry "$version"
echo "ok [$case_name]"

# Named in another way than the installer wrote it: a variable and other letter case.
case_name="uninstall clears the current saver where it is ours"
wine reg add "$desktop_key" /v SCRNSAVE.EXE /t REG_SZ /d '%SystemRoot%\SYSTEM32\VENNORA.SCR' /f \
    >/dev/null 2>&1 || fail "cannot set SCRNSAVE.EXE"
run_silently 'C:\Program Files\Vennora\uninstall.exe'
expect_uninstalled "$settings"
[[ -z $(reg_value "$desktop_key" SCRNSAVE.EXE) ]] ||
    fail "SCRNSAVE.EXE still names the uninstalled saver: $(reg_value "$desktop_key" SCRNSAVE.EXE)"
echo "ok [$case_name]"

# ---- Interactive: Welcome, License, Components, (progress), Finish; Enter on each ----

# Whether the installer's window looks the same in two shots 300 ms apart (a page has settled).
settled() {
    screenshot "$work/page1.png" 2>/dev/null && sleep 0.3 &&
        screenshot "$work/page2.png" 2>/dev/null &&
        [[ $(differing_pixels "$work/page1.png" "$work/page2.png") == 0 ]]
}

# Presses Enter (the page's default button) and waits until the next page has settled.
next_page() {
    local what=$1
    screenshot "$work/before.png"
    focus_window "$window_id"
    xdotool key Return
    wait_for area_differs_from "$work/before.png" 640x480+0+0 0 ||
        fail "Enter on the $what page changes nothing"
    wait_for settled || fail "the page after $what does not settle"
}

case_name="interactive install"
wine "$setup" </dev/null >"$work/case/vennora.out" 2>"$work/case/vennora.err" &
vennora_pid=$!
background+=("$vennora_pid")
wait_for window_shown "^Vennora $version Setup\$" || fail "no window \"Vennora $version Setup\""
wait_for settled || fail "the welcome page does not settle"
next_page welcome
next_page licence
next_page components
# The progress page goes on to the last page by itself once the files are in place.
wait_for entry_written || fail "the install does not finish"
wait_for settled || fail "the last page does not settle"
focus_window "$window_id"
xdotool key Return
expect_exit 0 "after Finish"
expect_installed "$scr"
expect_entry "$version"
[[ $(reg_value "$desktop_key" SCRNSAVE.EXE) == "$installed_scr" ]] ||
    fail "the option to make Vennora the current saver is not on by default"
# The uninstaller written now is the one written at the first install.
cmp -s "$work/uninstall.exe" "$install_dir/uninstall.exe" ||
    fail "the uninstaller differs from the one an earlier install wrote"
echo "ok [$case_name]"
