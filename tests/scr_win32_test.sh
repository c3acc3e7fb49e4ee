#!/bin/bash
# Checks vennora.scr as Windows sees it: a GUI program for Windows 8 (6.2) and later that needs
# only the system's own DLLs and imports none of their later calls, carries its version information, its name for the Screen Saver
# list (string 1) and a manifest asking for the common controls 6 and each monitor's own scale
# (both read by SCR_RESOURCES), prints its version for --version and its usage for --help under
# Wine: the Windows switches and --render's options, none of the Linux program's own.
# Usage: scr_win32_test.sh VENNORA_SCR OBJDUMP VERSION SCR_RESOURCES
set -euo pipefail
scr=$1 objdump=$2 version=$3 scr_resources=$4
here=$(cd "$(dirname "$0")" && pwd)
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

headers=$("$objdump" -p "$scr")
grep -Eq 'Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not a Windows GUI program"
for field in MajorOSystemVersion MajorSubsystemVersion; do
    grep -Eq "^$field[[:space:]]+6\$" <<<"$headers" || fail "$field is not 6"
done
for field in MinorOSystemVersion MinorSubsystemVersion; do
    grep -Eq "^$field[[:space:]]+2\$" <<<"$headers" || fail "$field is not 2"
done
while read -r dll; do
    case ${dll,,} in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | comctl32.dll | comdlg32.dll | uxtheme.dll | \
        shell32.dll | msvcrt.dll | api-ms-win-*) ;;
    *) fail "needs $dll" ;;
    esac
done < <(awk '/DLL Name:/ {print $3}' <<<"$headers")
# The calls newer than Windows 8 are looked up at run time, so that an older system still starts
# the program: none is imported.
imports=$(awk 'NF == 3 && $1 ~ /^[0-9a-f]+$/ {print $3}' <<<"$headers")
for call in GetDpiForWindow AdjustWindowRectExForDpi SystemParametersInfoForDpi GetDpiForSystem \
    SetThreadDpiAwarenessContext SetProcessDpiAwarenessContext GetDpiForMonitor; do
    grep -qxF "$call" <<<"$imports" && fail "imports $call, which Windows 8 lacks"
done

resources=$(strings -el "$scr")
for value in "FileVersion" "ProductVersion" "$version" "vennora.scr"; do
    grep -qxF "$value" <<<"$resources" || fail "no \"$value\" in the version information"
done

read_resources=$("$here/../scripts/wine-run.sh" "$scr_resources" "$scr" | tr -d '\r') ||
    fail "no string 1 or no manifest"
name=$(head -1 <<<"$read_resources")
[[ $name == Vennora ]] || fail "string 1 is \"$name\", not \"Vennora\""
manifest=$(tail -n +2 <<<"$read_resources" | tr -s ' \n' ' ')
for wanted in 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
    '<dpiAwareness xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">PerMonitorV2' \
    '<dpiAware xmlns="http://schemas.microsoft.com/SMI/2005/WindowsSettings">true/pm</dpiAware>'; do
    grep -qF "$wanted" <<<"$manifest" || fail "the manifest lacks $wanted: $manifest"
done

output=$("$here/../scripts/wine-run.sh" "$scr" --version | tr -d '\r') || fail "--version exits with $?"
[[ $output =~ ^"vennora $version"$'\n'"vector kernels: "(avx512|avx2|scalar)$ ]] ||
    fail "--version printed \"$output\""
usage=$("$here/../scripts/wine-run.sh" "$scr" --help | tr -d '\r') || fail "--help exits with $?"
[[ $(head -1 <<<"$usage") == "Usage: vennora.scr [switch]" ]] || fail "--help printed \"$usage\""
for switch in "/s (or none)" /c "/p <window>" "/a <window>" "--render FILE" "--width W" \
    "--seed MS" "--pattern N" "--random" --help --version; do
    grep -qF -- "  $switch " <<<"$usage" || fail "--help does not list $switch: $usage"
done
for word in --root --window-id --speed --blur X11; do
    grep -qF -- "$word" <<<"$usage" && fail "--help lists $word: $usage"
done
echo "vennora.scr $version: GUI program for Windows 8 and later, named Vennora, manifest, system DLLs only, version information, --version, --help"
