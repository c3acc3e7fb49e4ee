#!/bin/bash
# The stretch rule on the screen: the full-screen saver's frame, stretched over screens of
# several sizes (odd ones among them), and into a host's window and the root window as
# XScreenSaver runs it, by the X server (MIT-SHM and RENDER) and, on servers started without one
# of those extensions, by the program itself. Each screenshot must equal the
# frame stretched by the rule: each screen pixel shows the frame pixel under its centre, a centre
# on an edge the pixel before it, as ImageMagick's -sample picks them. The frame comes from the
# program (VENNORA_DEBUG_FRAME) with Speed 0, so it stays the same from frame to frame.
set -euo pipefail

: "${VENNORA:?}" "${VENNORA_BUILD_DIR:?}"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# Stores Speed 0 and the given "Detailed" (Blur) with pattern 3 on a round figure.
write_still_settings() {
    mkdir -p "$XDG_CONFIG_HOME/Dorivir_Vennora"
    printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\n"Speed"=dword:00000000\n"Bright"=dword:00000064\n"Vennora"=dword:00000003\n"Size"=dword:0000000a\n"Segment"=dword:00000005\n"Blur"=dword:%08x\n"Rands"=dword:00000000\n"Circle"=dword:%08x\n' \
        "$1" "$2" >"$XDG_CONFIG_HOME/Dorivir_Vennora/registry.reg"
}

# Whether the screen (or an area of it, WxH+X+Y) shows the frame stretched by the rule; leaves
# the difference in $differ.
differ=""
shows_rule() {
    local size=$1 area=${2:-}
    [[ -s $work/case/frame.png ]] || return 1
    cp "$work/case/frame.png" "$work/frame.png"
    screenshot "$work/shot.png" $area 2>/dev/null || return 1
    convert "$work/frame.png" -sample "$size!" "$work/expected.png"
    differ=$(differing_pixels "$work/shot.png" "$work/expected.png")
    [[ $differ == 0 ]]
}

# Starts a case on an X server of `size` without extension `without` (or none).
start_server_case() {
    local name=$1 size=$2 without=$3 server=(-screen 0 "${2}x24" -nolisten tcp -noreset)
    [[ $without == none ]] || server+=(-extension "$without")
    start_case "$name"
    start_x_server Xvfb "${server[@]}"
    xvfb_pid=$x_server_pid
}

# Waits until the program has written its frame and says that `who` stretches it.
expect_stretched_by() {
    wait_for grep -q '^vennora: the frame is stretched by' "$work/case/vennora.err" ||
        fail "the frame was never written"
    grep -qx "vennora: the frame is stretched by $1" "$work/case/vennora.err" ||
        fail "not stretched by $1: $(grep 'stretched by' "$work/case/vennora.err")"
}

# One case: the screen size, who stretches ("the X server" or "the program"), the extension the
# server goes without (or none), "Detailed", Circle, and optionally the frame's size when it
# must be the screen's and shown unchanged.
check_stretch() {
    local size=$1 who=$2 without=$3 blur=$4 circle=$5
    start_server_case "$size stretched by $who (without $without), Detailed $blur, Circle $circle" \
        "$size" "$without"
    write_still_settings "$blur" "$circle"
    VENNORA_DEBUG_FRAME=$work/case/frame.png start_vennora /s
    wait_for window_shown '^Full$' || fail "no full-screen window"
    expect_stretched_by "$who"
    wait_for shows_rule "$size" || fail "$differ pixels differ from the frame stretched by the rule"
    if [[ -n ${6:-} ]]; then
        [[ $(identify -format '%wx%h' "$work/frame.png") == "$6" ]] || fail "the frame is not $6"
        [[ $(differing_pixels "$work/shot.png" "$work/frame.png") == 0 ]] ||
            fail "the screen does not show the frame unchanged"
    fi
    xdotool key space
    expect_exit 0 "after a key press"
    end_case
}

# The saver in a host's window of `width` x `height` at 0, 0 on a 1024 x 768 screen (--window-id)
# or in the root window of a screen of that size (--root), as XScreenSaver runs it.
check_hosted() {
    local how=$1 width=$2 height=$3 who=$4 without=$5 screen=1024x768
    [[ $how == --window-id ]] || screen=${width}x$height
    start_server_case "$how over ${width}x$height stretched by $who (without $without)" "$screen" \
        "$without"
    write_still_settings 10 0
    if [[ $how == --window-id ]]; then
        start_host "$width" "$height" 0 0
        VENNORA_DEBUG_FRAME=$work/case/frame.png start_vennora --window-id "$host_id"
    else
        VENNORA_DEBUG_FRAME=$work/case/frame.png start_vennora --root
    fi
    expect_stretched_by "$who"
    wait_for shows_rule "${width}x$height" "${width}x$height+0+0" ||
        fail "$differ pixels differ from the frame stretched by the rule"
    kill -TERM "$vennora_pid"
    expect_exit 0 "after SIGTERM"
    end_case
}

# At the frame's own size the screen shows it unchanged (Circle 0 at Detailed 10: 800 x 600).
check_stretch 800x600 "the X server" none 10 0 800x600
check_stretch 800x600 "the program" MIT-SHM 10 0 800x600
for size in 1366x768 1001x599 640x480; do
    check_stretch "$size" "the X server" none 10 0
    check_stretch "$size" "the program" MIT-SHM 10 0
done
# A square frame, an image of Detailed 1, a server without RENDER, and a 4K screen.
check_stretch 1366x768 "the X server" none 7 1
check_stretch 1001x599 "the X server" none 1 0
check_stretch 1001x599 "the program" MIT-SHM 1 0
check_stretch 1001x599 "the program" RENDER 7 1
check_stretch 3840x2160 "the X server" none 10 0
check_stretch 3840x2160 "the program" MIT-SHM 7 1
check_hosted --window-id 1001 599 "the X server" none
check_hosted --window-id 1001 599 "the program" MIT-SHM
check_hosted --root 1366 768 "the X server" none
check_hosted --root 1366 768 "the program" RENDER
