#!/bin/bash
# `cmake --install` into a temporary prefix (and with DESTDIR): the program on the PATH, its
# XScreenSaver description (well-formed, naming the saver and its --root command) and program
# link, the desktop entry for the settings dialog, the icon (a 256 x 256 PNG that is not
# blank) and the manual page.
set -euo pipefail

: "${VENNORA_BUILD_DIR:?}"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# Checks the installed tree under `root` for the prefix `prefix`.
check_tree() {
    local root=$1 prefix=$2
    local base=$root$prefix
    [[ -x $base/bin/vennora && -f $base/bin/vennora ]] || fail "no executable bin/vennora"
    cmp -s "$base/bin/vennora" "$VENNORA_BUILD_DIR/vennora" || fail "bin/vennora is not the built program"

    local link=$base/libexec/xscreensaver/vennora
    [[ -L $link ]] || fail "no link libexec/xscreensaver/vennora"
    [[ $(readlink "$link") != /* ]] || fail "the program link is absolute: $(readlink "$link")"
    [[ $(readlink -f "$link") == "$(readlink -f "$base/bin/vennora")" ]] ||
        fail "libexec/xscreensaver/vennora does not lead to bin/vennora"

    local xml=$base/share/xscreensaver/config/vennora.xml
    [[ -f $xml ]] || fail "no share/xscreensaver/config/vennora.xml"
    xmllint --noout "$xml" || fail "vennora.xml is not well-formed"
    xpath() { xmllint --xpath "$1" "$xml"; }
    [[ $(xpath 'string(/screensaver/@name)') == vennora ]] || fail "the saver is not named vennora"
    [[ $(xpath 'string(/screensaver/@_label)') == Vennora ]] || fail "the saver's label is not Vennora"
    [[ $(xpath 'count(/screensaver/command)') == 1 &&
        $(xpath 'string(/screensaver/command/@arg)') == --root ]] || fail "the command is not --root"
    [[ -n $(xpath 'normalize-space(/screensaver/_description)') ]] || fail "no description"
    [[ $(xpath 'count(/screensaver/number | /screensaver/select | /screensaver/boolean)') == 7 ]] ||
        fail "the description file does not offer the seven options"

    local desktop=$base/share/applications/vennora.desktop
    [[ -f $desktop ]] || fail "no share/applications/vennora.desktop"
    grep -qx 'Exec=vennora /c' "$desktop" || fail "the desktop entry does not open the settings"
    grep -qx 'Icon=vennora' "$desktop" || fail "the desktop entry has no Icon=vennora"
    grep -q '^Name=Vennora' "$desktop" || fail "the desktop entry has no name"
    desktop-file-validate "$desktop" || fail "desktop-file-validate rejects the entry"

    local icon=$base/share/icons/hicolor/256x256/apps/vennora.png
    [[ -f $icon ]] || fail "no icon"
    [[ $(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
        fail "the icon is not a PNG file"
    [[ $(identify -format '%m %w %h' "$icon") == "PNG 256 256" ]] || fail "the icon is not 256 x 256"
    # Not blank: several distinct colours, not all black.
    (($(convert "$icon" -format '%k' info:) > 100)) || fail "the icon has hardly any colours"
    (($(convert "$icon" -format '%[max]' info:) > 0)) || fail "the icon is black"

    local man=$base/share/man/man6/vennora.6
    [[ -f $man ]] || fail "no manual page man6/vennora.6"
    grep -q '^\.TH VENNORA 6' "$man" || fail "the manual page has no title line"
    for switch in /s /c /p /a root window\\\\-id XSCREENSAVER_WINDOW registry.reg; do
        grep -q -- "$switch" "$man" || fail "the manual page does not mention $switch"
    done
    local warnings
    warnings=$(groff -man -Tutf8 -ww -z "$man" 2>&1) || fail "groff cannot format the manual page"
    [[ -z $warnings ]] || fail "groff warns about the manual page: $warnings"
}

start_case "--prefix"
cmake --install "$VENNORA_BUILD_DIR" --prefix "$work/prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
check_tree "" "$work/prefix"
end_case

start_case "DESTDIR with --prefix /usr"
DESTDIR=$work/stage cmake --install "$VENNORA_BUILD_DIR" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }
check_tree "$work/stage" /usr
[[ $(find "$work/stage" -mindepth 1 -maxdepth 1) == "$work/stage/usr" ]] ||
    fail "something was installed outside the prefix: $(find "$work/stage" -mindepth 1 -maxdepth 1)"
end_case
