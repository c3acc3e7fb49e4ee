#!/bin/bash
# vennora.scr's command lines under Wine, end to end:
#  - `--render FILE [options]` reads the stored settings from the current user's registry,
#    writes none, and gives the same bytes as the Linux program's --render with the same
#    arguments and the same stored settings (BMP and PNG);
#  - `/a <HWND>` hands the password change to PwdChangePasswordA of the MPR.DLL in the system
#    folder; an MPR.DLL in the working or the program's folder is never loaded.
# Usage: scr_commands_win32_test.sh VENNORA_SCR FIXTURE_DIR
# The Linux program is $VENNORA_LINUX_BINARY (scripts/test-windows.sh builds it and sets it);
# without it the test fails.
set -euo pipefail
scr=$1 fixtures=$2
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../scripts/wine-run.sh
key='HKCU\Software\Dorivir_Vennora'

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

linux=${VENNORA_LINUX_BINARY:-}
[[ -n $linux && -x $linux ]] ||
    fail "no Linux program to compare with (VENNORA_LINUX_BINARY='$linux'): scripts/test-windows.sh builds it"

work=$(mktemp -d "${TMPDIR:-/tmp}/vennora-scr-commands.XXXXXX")
system_mpr=
cleanup() {
    if [[ -n $system_mpr && -f $work/system-mpr.dll ]]; then
        cp "$work/system-mpr.dll" "$system_mpr"
    fi
    "$wine_run" reg delete "$key" /f >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

# The program runs from a folder of its own, which is also its working folder.
mkdir -p "$work/app" "$work/linux" "$work/config/Dorivir_Vennora"
cp "$scr" "$work/app/vennora.scr"
cd "$work/app"

scr_run() { "$wine_run" "$work/app/vennora.scr" "$@"; }

# One line per stored value, as `reg query` prints them.
stored() { "$wine_run" reg query "$key" 2>/dev/null | tr -d '\r' | grep -E '^ {4}' || true; }

# ---- Stored settings: the same in Wine's registry and in the Linux program's file ----
"$wine_run" reg delete "$key" /f >/dev/null 2>&1 || true
names=(Speed Bright Vennora Size Segment Blur Rands Circle)
values=(10 2 5 12 7 7 0 0)
{
    printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\n'
    for i in "${!names[@]}"; do
        "$wine_run" reg add "$key" /v "${names[i]}" /t REG_DWORD /d "${values[i]}" /f >/dev/null
        printf '"%s"=dword:%08x\n' "${names[i]}" "${values[i]}"
    done
} >"$work/config/Dorivir_Vennora/registry.reg"
before=$(stored)
(($(wc -l <<<"$before") == 8)) || fail "the stored settings did not reach the registry: $before"

# Each render: the arguments, and a name for its files.
renders=(
    "stored.bmp --seed 1234"
    "overrides.png --seed 36000000 --pattern 3 --width 320 --height 200 --no-circle"
    "random.bmp --seed 777 --random --width 400 --height 300 --circle"
    "explicit.bmp --seed 1234 --pattern 5 --size 12 --segment 7 --no-circle --width 800 --height 600"
)
for render in "${renders[@]}"; do
    # shellcheck disable=SC2086
    scr_run --render $render >"$work/out.txt" 2>"$work/err.txt" ||
        fail "--render $render: exit code $?: $(cat "$work/err.txt")"
    [[ ! -s $work/out.txt && ! -s $work/err.txt ]] ||
        fail "--render $render printed: $(cat "$work/out.txt" "$work/err.txt")"
done
[[ $(stored) == "$before" ]] || fail "--render changed the stored settings: $(stored)"

# Stored Bright 2 is 800 x 600; the stored pattern, size, segments and shape are the ones that an
# explicit command line gives.
(($(stat -c %s stored.bmp) == 54 + 2400 * 600)) || fail "stored.bmp is not 800 x 600, 24-bit"
cmp -s stored.bmp explicit.bmp || fail "--render did not draw with the stored settings"

# Without any stored settings a render creates no key.
"$wine_run" reg delete "$key" /f >/dev/null
scr_run --render first.bmp --width 64 --height 48 --seed 1 || fail "render without settings failed"
[[ -s first.bmp ]] || fail "no still without stored settings"
"$wine_run" reg query "$key" >/dev/null 2>&1 && fail "a render without settings created the key"

# Usage errors and failures: the exit codes of the Linux program.
status=0
scr_run --render still.jpg 2>"$work/err.txt" || status=$?
((status == 2)) || fail "--render still.jpg: exit code $status, expected 2"
grep -q "the file name must end in .png or .bmp" "$work/err.txt" || fail "no usage message"
status=0
scr_run --render missing/still.png 2>"$work/err.txt" || status=$?
((status == 1)) || fail "--render missing/still.png: exit code $status, expected 1"

# ---- /a: MPR.DLL from the system folder only ----
system32=$("$wine_run" winepath -u 'C:\windows\system32' | tr -d '\r')
system_mpr=$(find "$system32" -maxdepth 1 -iname mpr.dll | head -1)
[[ -n $system_mpr ]] || system_mpr=$system32/mpr.dll
[[ ! -f $system_mpr ]] || cp "$system_mpr" "$work/system-mpr.dll"
export FAKE_PASSWORD_LOG
FAKE_PASSWORD_LOG=$("$wine_run" winepath -w "$work/calls.log" | tr -d '\r')
calls() { cat "$work/calls.log" 2>/dev/null || true; }

# Planted beside the program and in the working folder while the system's own is in place.
cp "$fixtures/MPR.DLL" "$work/app/MPR.DLL"
scr_run /a 1234 || fail "/a 1234 exits with $?"
[[ -z $(calls) ]] || fail "an MPR.DLL outside the system folder was loaded: $(calls)"

cp "$fixtures/MPR.DLL" "$system_mpr"
for args in "/a 1234|1234" "/A 0x4d2|1234" "/a|0" "/a:1234|0"; do
    rm -f "$work/calls.log"
    # shellcheck disable=SC2086
    scr_run ${args%|*} || fail "${args%|*} exits with $?"
    [[ $(calls) == "load MPR.DLL"$'\n'"PwdChangePasswordA SCRSAVE ${args#*|} 0 0"$'\n'"unload MPR.DLL" ]] ||
        fail "${args%|*}: the calls were: $(calls)"
done

# ---- The same bytes as the Linux program ----
cd "$work/linux"
for render in "${renders[@]}"; do
    # shellcheck disable=SC2086
    env -u DISPLAY XDG_CONFIG_HOME="$work/config" HOME="$work/linux" "$linux" --render $render ||
        fail "the Linux program failed: --render $render"
    file=${render%% *}
    cmp "$work/linux/$file" "$work/app/$file" >&2 || fail "$file differs from the Linux program's"
done
echo "vennora.scr: --render as on Linux (${#renders[@]} stills), settings read and kept, /a"
