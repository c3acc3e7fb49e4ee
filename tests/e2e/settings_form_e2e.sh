#!/bin/bash
# The settings form (/c) against a real X server with no window manager: its live preview
# draws, "Render Wallpaper" opens the save dialog and Save writes a 1024 x 768 24-bit bitmap
# with the still; " Save Settings" stores moved sliders; Escape ends the form with exit code 0
# and writes no settings.
# Each case has its own Xvfb.
set -euo pipefail

: "${VENNORA:?}"
screen_width=1024
screen_height=768

work=$(mktemp -d)
xvfb_pid=""
vennora_pid=""

cleanup() {
    local pid
    for pid in $vennora_pid $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$case_name]: $*" >&2
    [[ -s $work/vennora.err ]] && sed 's/^/  vennora: /' "$work/vennora.err" >&2
    exit 1
}

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# Polls a command until it succeeds or `seconds` pass.
wait_for() {
    local deadline=$(($(now_ms) + $1 * 1000))
    shift
    until "$@"; do
        (($(now_ms) < deadline)) || return 1
        sleep 0.1
    done
}

start_case() {
    case_name=$1
    rm -rf "$work/case" && mkdir -p "$work/case/config" "$work/case/home" "$work/case/runtime"
    chmod 700 "$work/case/runtime"
    export HOME=$work/case/home XDG_CONFIG_HOME=$work/case/config XDG_RUNTIME_DIR=$work/case/runtime
    registry=$XDG_CONFIG_HOME/Dorivir_Vennora/registry.reg
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen_width}x${screen_height}x24" -nolisten tcp \
        3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=:$(head -1 "$work/display")
}

end_case() {
    if [[ -n $vennora_pid ]]; then
        kill "$vennora_pid" 2>/dev/null || true
        wait "$vennora_pid" 2>/dev/null || true
        vennora_pid=""
    fi
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    echo "ok [$case_name]"
}

# The largest channel value in an area of an image (0 = all black).
brightest() { convert "$1" -crop "$2" +repage -format '%[max]' info: 2>/dev/null; }

form_geometry() {
    xdotool getwindowgeometry --shell "$form_window" >"$work/geometry" && source "$work/geometry"
}

preview_drawn() {
    import -window root "$work/screen.png" 2>/dev/null &&
        (($(brightest "$work/screen.png" "400x300+$X+$Y") > 0))
}

# Starts the settings form and waits until its window is up and the preview draws.
start_form() {
    cd "$HOME"
    "$VENNORA" /c 2>"$work/vennora.err" &
    vennora_pid=$!
    wait_for 60 xdotool search --onlyvisible --name '^Settings, Wallpaper Tools$' >/dev/null ||
        fail "no settings form"
    form_window=$(xdotool search --onlyvisible --name '^Settings, Wallpaper Tools$' | head -1)
    form_geometry || fail "no geometry of the form"
    [[ $WIDTH == 400 && $HEIGHT == 425 ]] || fail "form is ${WIDTH}x$HEIGHT"
    wait_for 60 preview_drawn || fail "the preview draws nothing"
}

exited() { ! kill -0 "$vennora_pid" 2>/dev/null; }

# Presses Escape on the form and checks that the program ends with exit code 0.
escape_ends_form() {
    xdotool key Escape
    wait_for 30 exited || fail "still running after Escape"
    local code=0
    wait "$vennora_pid" || code=$?
    vennora_pid=""
    ((code == 0)) || fail "exit code $code after Escape"
}

# The 54 header bytes of a 1024 x 768 24-bit bitmap file, as hex.
expected_header() {
    printf '424d' && printf '36002400' && printf '00000000' && printf '36000000' &&
        printf '28000000' && printf '00040000' && printf '00030000' && printf '0100' &&
        printf '1800' && printf '00000000' && printf '00002400' && printf '%016d' 0 &&
        printf '%016d' 0
}

case_render_and_save() {
    start_case render-and-save
    start_form
    xdotool mousemove --window "$form_window" 198 413 click 1
    wait_for 60 xdotool search --onlyvisible --name '^Save Wallpaper$' >/dev/null ||
        fail "no save dialog after Render Wallpaper"
    xdotool key ctrl+a
    xdotool type garden
    xdotool key Return
    wait_for 30 bash -c "! xdotool search --onlyvisible --name '^Save Wallpaper\$' >/dev/null" ||
        fail "the save dialog stays open"
    local file
    file=$(find "$HOME" -name garden.bmp | head -1)
    [[ -n $file ]] || fail "garden.bmp was not written"
    local size
    size=$(stat -c %s "$file")
    ((size == 2359350)) || fail "garden.bmp has $size bytes"
    [[ $(head -c 54 "$file" | od -An -tx1 -v | tr -d ' \n') == "$(expected_header)" ]] ||
        fail "header differs: $(head -c 54 "$file" | od -An -tx1 -v | tr -d '\n')"
    [[ $(identify -format '%wx%h' "$file") == 1024x768 ]] || fail "ImageMagick reads another size"
    (($(brightest "$file" 1024x1+0+0) == 0)) || fail "row 0 is not black"
    (($(brightest "$file" 1x768+0+0) == 0)) || fail "column 0 is not black"
    (($(brightest "$file" 1023x767+1+1) > 0)) || fail "the still is black"
    wait_for 60 preview_drawn || fail "the preview does not resume"
    escape_ends_form
    end_case
}

# Moves "Speed" and "Size" up from their first-run values 10 and 10: a click right of the thumb
# pages up by 2 and gives the slider the focus, then the keyboard adds three and one steps.
move_sliders() {
    xdotool mousemove --window "$form_window" 100 342 click 1
    xdotool key Right Right Right
    xdotool mousemove --window "$form_window" 240 375 click 1
    xdotool key Right
}

stored_value() { grep -i "^\"$1\"=" "$registry" | cut -d: -f2 | tr -d '\r'; }

case_save_settings() {
    start_case save-settings
    start_form
    move_sliders
    xdotool mousemove --window "$form_window" 60 413 click 1
    wait_for 10 test "$(stored_value Speed)" = 0000000f || fail "Speed stored as $(stored_value Speed)"
    [[ $(stored_value Size) == 0000000d ]] || fail "Size stored as $(stored_value Size)"
    escape_ends_form
    end_case
}

case_escape_saves_nothing() {
    start_case escape-saves-nothing
    start_form
    [[ -s $registry ]] || fail "no first-run settings"
    cp "$registry" "$work/registry.before"
    move_sliders
    escape_ends_form
    cmp -s "$registry" "$work/registry.before" || fail "Escape wrote the settings"
    end_case
}

case_render_and_save
case_save_settings
case_escape_saves_nothing
