#!/bin/bash
# `vennora --render` without a display: a PNG and a BMP with the same pixels and no settings
# written; a 3840 x 2160 still whose outer rings reach the edges; byte equality with the still
# that the settings form's "Render Wallpaper" saves at the same clock reading (libfaketime);
# bad input: one line on stderr, exit 2 or 1, no file; progress on a terminal only. Then every
# option that dist/vennora.xml offers XScreenSaver, accepted by a --window-id run.
set -euo pipefail

: "${VENNORA:?}" "${VENNORA_SOURCE_DIR:?}"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# Renders without any display; stdout and stderr in the case folder.
render() {
    env -u DISPLAY -u XAUTHORITY "$VENNORA" --render "$@" \
        >"$work/case/render.out" 2>"$work/case/vennora.err"
}

stores_nothing() { [[ -z $(ls -A "$XDG_CONFIG_HOME") ]]; }

# The pixels as raw RGB bytes, whatever the file format.
pixels() { convert "$1" -depth 8 rgb:-; }

# Writes a full set of stored options, as an earlier " Save Settings" would have.
store_settings() {
    mkdir -p "$XDG_CONFIG_HOME/Dorivir_Vennora"
    {
        printf 'Windows Registry Editor Version 5.00\n\n'
        printf '[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\n'
        printf '"Speed"=dword:%08x\n"Bright"=dword:%08x\n"Vennora"=dword:%08x\n' "$1" "$2" "$3"
        printf '"Size"=dword:%08x\n"Segment"=dword:%08x\n"Blur"=dword:%08x\n' "$4" "$5" "$6"
        printf '"Rands"=dword:%08x\n"Circle"=dword:%08x\n' "$7" "$8"
    } >"$XDG_CONFIG_HOME/Dorivir_Vennora/registry.reg"
}

case_no_display() {
    start_case no-display
    cd "$HOME"
    render still.png --width 640 --height 480 --seed 1234 || fail "PNG render failed"
    render still.bmp --width 640 --height 480 --seed 1234 || fail "BMP render failed"
    [[ ! -s $work/case/vennora.err && ! -s $work/case/render.out ]] ||
        fail "output without a terminal: $(cat "$work/case/vennora.err")"
    stores_nothing || fail "settings were written: $(ls -R "$XDG_CONFIG_HOME")"
    [[ $(identify -format '%m %wx%h' still.png) == "PNG 640x480" ]] || fail "not a 640 x 480 PNG"
    (($(stat -c %s still.bmp) == 54 + 1920 * 480)) || fail "the BMP is not 640 x 480, 24-bit"
    cmp -s <(pixels still.png) <(pixels still.bmp) || fail "the PNG's pixels differ from the BMP's"
    (($(brightest still.png 639x479+1+1) > 0)) || fail "the still is black"
    [[ $(ls -A) == $'still.bmp\nstill.png' ]] || fail "files left behind: $(ls -A)"
    cd "$work"
    end_case
}

# 3840 x 2160 at Size 17 needs 3291 rings, 1779 pixels of radius: rings past the 1829 of the
# dialog's largest still reach the top and bottom edges and most of the way to the sides.
case_4k_outer_rings() {
    start_case 4k-outer-rings
    cd "$HOME"
    render big.png --width 3840 --height 2160 --size 17 --segment 1 --pattern 1 --no-circle \
        --seed 5000 || fail "the 3840 x 2160 render failed"
    [[ $(identify -format '%wx%h' big.png) == 3840x2160 ]] || fail "not 3840 x 2160"
    local box
    # Bands 1000 to 1750 pixels from the centre: top, bottom, left and right of the figure.
    for box in 1600x30+1120+5 1600x30+1120+2125 60x400+200+880 60x400+3580+880; do
        area_shows_file big.png "$box" || fail "the outer rings are black in $box"
    done
    cd "$work"
    end_case
}

area_shows_file() {
    convert "$1" -crop "$2" +repage "$work/case/area.png" && shows_picture "$work/case/area.png"
}

# The settings form started at a frozen clock reading (10:00:00.000 UTC, seed 36000000), its
# preview running at Speed 0, "Render Wallpaper" and Save; then the command with that seed.
case_same_as_the_dialog() {
    if [[ ! -e /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 ]]; then
        echo "FAIL: libfaketime is not installed (scripts/deps.sh)" >&2
        exit 1
    fi
    start_case same-as-the-dialog 1024x768
    store_settings 0 3 9 13 4 7 0 1
    cd "$HOME"
    LD_PRELOAD=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 \
        FAKETIME="2026-03-01 10:00:00" FAKETIME_DONT_FAKE_MONOTONIC=1 \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" start_vennora /c
    wait_for window_shown '^Settings, Wallpaper Tools$' || fail "no settings form"
    local form=$window_id
    form_drawn() {
        # shellcheck source=/dev/null
        xdotool getwindowgeometry --shell "$form" >"$work/case/geometry" &&
            source "$work/case/geometry" && area_not_black "400x300+$X+$Y" "$work/case/form.png"
    }
    wait_for form_drawn || fail "the form's preview draws nothing"
    xdotool mousemove --window "$form" 198 413 click 1
    wait_for window_shown '^Save Wallpaper$' || fail "no save dialog after Render Wallpaper"
    # Without a window manager the dialog takes the focus itself, a moment after it shows; keys
    # typed before that would reach the form.
    wait_for focused "$window_id" || fail "the save dialog does not get the focus"
    xdotool key ctrl+a
    xdotool type dialog
    xdotool key Return
    wait_for no_visible_window '^Save Wallpaper$' || fail "the save dialog stays open"
    xdotool key Escape
    expect_exit 0 "after Escape"
    local saved
    saved=$(find "$HOME" -name dialog.bmp | head -1)
    [[ -n $saved ]] || fail "dialog.bmp was not written"
    render command.bmp --seed 36000000 || fail "the render failed"
    cmp "$saved" command.bmp >&2 || fail "the command's still differs from the dialog's"
    cd "$work"
    end_case
}

# Each call: the arguments, the exit code and the start of the one line on stderr.
case_bad_input() {
    start_case bad-input
    cd "$HOME"
    mkdir out
    local bad=(
        "2|out/a.png --bogus|unknown option for --render: '--bogus'"
        "2|out/a.png --pattern 13|--pattern takes a whole number from 1 to 12, not '13'"
        "2|out/a.png --width 0|--width takes a whole number from 1 to 8192, not '0'"
        "2|out/a.png --height 9000|--height takes a whole number from 1 to 8192"
        "2|out/a.png --size ten|--size takes a whole number from 1 to 17, not 'ten'"
        "2|out/a.png --segment|--segment needs a whole number from 1 to 12"
        "2|out/a.png --seed -1|--seed takes a whole number from 0 to 86399999"
        "2|out/a.jpg|the file name must end in .png or .bmp"
        "2||--render needs a FILE"
        "1|out/missing/a.png|cannot write out/missing/a.png: there is no folder out/missing"
        "1|/proc/self/status/a.bmp|cannot write /proc/self/status/a.bmp"
    )
    local entry code arguments message status
    for entry in "${bad[@]}"; do
        IFS='|' read -r code arguments message <<<"$entry"
        status=0
        # shellcheck disable=SC2086
        render $arguments || status=$?
        ((status == code)) || fail "'$arguments': exit code $status, expected $code"
        (($(wc -l <"$work/case/vennora.err") == 1)) ||
            fail "'$arguments': not one line: $(cat "$work/case/vennora.err")"
        [[ $(cat "$work/case/vennora.err") == "vennora: $message"* ]] ||
            fail "'$arguments': $(cat "$work/case/vennora.err")"
    done
    [[ -z $(ls -A out) ]] || fail "files left behind: $(ls -A out)"
    stores_nothing || fail "settings were written"
    cd "$work"
    end_case
}

# On a terminal a render of more than a second reports its rings in place.
case_progress_on_a_terminal() {
    start_case progress-on-a-terminal
    cd "$HOME"
    script -qfec "env -u DISPLAY '$VENNORA' --render slow.bmp --width 1600 --height 1200 \
        --size 17 --segment 1" /dev/null >"$work/case/terminal.txt" ||
        fail "the render failed on a terminal: $(cat "$work/case/terminal.txt")"
    grep -q $'\rvennora: rings computed [0-9]* / 1829, placed [0-9]* / 1829' "$work/case/terminal.txt" ||
        fail "no progress: $(tr '\r' '\n' <"$work/case/terminal.txt" | tail -3)"
    [[ -s slow.bmp ]] || fail "no still"
    cd "$work"
    end_case
}

# Whether the figure covers the host window: none of its magenta left, and a picture.
figure_covers_host() {
    screenshot "$work/case/host.png" 320x240+0+0 2>/dev/null &&
        [[ $(magenta_pixels "$work/case/host.png") == 0 ]] && shows_picture "$work/case/host.png"
}

# Every option of the description file with its lowest, highest and default value (sliders),
# each choice of the selects and each check box: a --window-id run into a host window takes
# them and draws; an out-of-range value is refused, so the options are really read.
case_xscreensaver_options() {
    start_case xscreensaver-options 320x240
    cd "$HOME"
    local xml=$VENNORA_SOURCE_DIR/dist/vennora.xml
    xmllint --noout "$xml" || fail "vennora.xml is not well-formed"
    local runs=() which count i arg
    for which in low high default; do
        local line=()
        count=$(xmllint --xpath 'count(//number)' "$xml")
        for ((i = 1; i <= count; i++)); do
            arg=$(xmllint --xpath "string(//number[$i]/@arg)" "$xml")
            line+=("${arg/\%/$(xmllint --xpath "string(//number[$i]/@$which)" "$xml")}")
        done
        runs+=("${line[*]}")
    done
    count=$(xmllint --xpath 'count(//option[@arg-set] | //boolean)' "$xml")
    for ((i = 1; i <= count; i++)); do
        runs+=("$(xmllint --xpath "string((//option[@arg-set] | //boolean)[$i]/@arg-set)" "$xml")")
    done
    ((${#runs[@]} == 6)) || fail "expected 6 runs, got ${#runs[@]}"
    for arg in "${runs[@]}"; do
        # A fresh host window for each run, so that only this run's figure can show in it.
        start_host 320 240 0 0
        # shellcheck disable=SC2086
        start_vennora --root --window-id "$host_id" $arg
        wait_for figure_covers_host || fail "'$arg': nothing drawn"
        running || fail "'$arg' was refused: $(cat "$work/case/vennora.err")"
        kill -TERM "$vennora_pid"
        expect_exit 0 "after SIGTERM ('$arg')"
        [[ ! -s $work/case/vennora.err ]] || fail "'$arg': $(cat "$work/case/vennora.err")"
        kill "$host_pid" && wait "$host_pid" || true
        forget_pid "$host_pid"
    done
    start_host 320 240 0 0
    start_vennora --root --window-id "$host_id" --speed 101
    expect_exit 1 "with --speed 101"
    grep -q -- "--speed takes a whole number from 0 to 100" "$work/case/vennora.err" ||
        fail "no message for --speed 101"
    cd "$work"
    end_case
}

case_no_display
case_bad_input
case_xscreensaver_options
case_same_as_the_dialog
case_progress_on_a_terminal
case_4k_outer_rings
