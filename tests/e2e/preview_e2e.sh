#!/bin/bash
# The preview mode (/p) against a real X server: drawing inside a host window and nowhere else,
# ending when the host destroys its window or a key press passes the password check, a handle
# that names no window, and the popup made without a handle. Each case has its own Xvfb.
set -euo pipefail

: "${VENNORA:?}" "${VENNORA_BUILD_DIR:?}"
host_program=$VENNORA_BUILD_DIR/fixtures/host_window/host_window
password_libs=$VENNORA_BUILD_DIR/fixtures/password_libs

work=$(mktemp -d)
xvfb_pid=""
background=()

cleanup() {
    local pid
    for pid in "${background[@]}" $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$case_name]: $*" >&2
    [[ -s $work/case/vennora.err ]] && sed 's/^/  vennora: /' "$work/case/vennora.err" >&2
    exit 1
}

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# Polls a command until it succeeds or `seconds` (whole or with a fraction) pass.
wait_for() {
    local deadline
    deadline=$(($(now_ms) + $(awk -v s="$1" 'BEGIN { printf "%d", s * 1000 }')))
    shift
    until "$@"; do
        (($(now_ms) < deadline)) || return 1
        sleep 0.05
    done
}

start_case() {
    case_name=$1
    local screen=${2:-640x480}
    rm -rf "$work/case" && mkdir -p "$work/case/config" "$work/case/home" "$work/case/runtime"
    chmod 700 "$work/case/runtime"
    export HOME=$work/case/home XDG_CONFIG_HOME=$work/case/config XDG_RUNTIME_DIR=$work/case/runtime
    unset LD_LIBRARY_PATH FAKE_PASSWORD_ANSWERS FAKE_PASSWORD_LOG
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
    export DISPLAY=:$(head -1 "$work/display")
}

end_case() {
    local pid
    for pid in "${background[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    background=()
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=""
    echo "ok [$case_name]"
}

# Starts the host fixture (width height x y) and sets host_pid and host_id.
start_host() {
    "$host_program" "$@" </dev/null >"$work/case/host.out" &
    host_pid=$!
    background+=("$host_pid")
    wait_for 10 test -s "$work/case/host.out" || fail "the host window did not appear"
    host_id=$(head -1 "$work/case/host.out")
}

# Starts the preview with the given arguments and sets vennora_pid.
start_preview() {
    "$VENNORA" "$@" 2>"$work/case/vennora.err" &
    vennora_pid=$!
    background+=("$vennora_pid")
}

# Whether a process has ended (an unreaped child stays a zombie until `wait`).
ended() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    [[ ${stat:0:1} == Z ]]
}
running() { ! ended "$vennora_pid"; }

# Waits up to `seconds` for the preview to end and checks its exit code. A late end is waited
# for a little longer, to tell how late it was.
expect_exit() {
    local seconds=$1 code=$2 status=0 start
    start=$(now_ms)
    if ! wait_for "$seconds" ended "$vennora_pid"; then
        wait_for 10 ended "$vennora_pid" || fail "the preview still runs after 10s"
        fail "the preview ended after $(($(now_ms) - start)) ms, more than ${seconds}s"
    fi
    wait "$vennora_pid" || status=$?
    [[ $status == "$code" ]] || fail "exit code $status, expected $code"
}

preview_child() { xdotool search --name '^Dorivir_Vennora$' 2>/dev/null | head -1; }
child_shown() {
    child_id=$(preview_child)
    [[ -n $child_id ]] && xwininfo -id "$child_id" | grep -q 'IsViewable'
}

shot() { import -window root -crop "$1" +repage "$2"; }

# Mean brightness of an image, 0..1.
brightness() { convert "$1" -colorspace Gray -format '%[fx:mean]' info:; }

# Pixels of the host's magenta background left visible.
magenta_pixels() { convert "$1" txt:- | grep -ci '#FF00FF' || true; }

differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# A full screenshot with the host's area blacked out, to compare everything around it.
shot_around_host() {
    import -window root "$1"
    convert "$1" -fill black -draw "rectangle 40,30 $((40 + $2 - 1)),$((30 + $3 - 1))" "$1"
}

# Picture not black, the host's background covered, changing over time; the rest untouched.
case_draws_inside_the_host() {
    start_case "draws inside the host window"
    start_host
    shot_around_host "$work/before.png" 152 112
    start_preview /p "$host_id"
    wait_for 20 child_shown || fail "no preview window inside the host"
    [[ $(xwininfo -id "$child_id" | grep -c -e 'Width: 152' -e 'Height: 112' -e 'Border width: 0') == 3 ]] ||
        fail "the preview window is not 152 x 112 without a border"
    xwininfo -tree -id "$host_id" | grep -q "$(printf '0x%x' "$child_id")" ||
        fail "the preview window is not a child of the host window"
    wait_for 10 bash -c "import -window root -crop 152x112+40+30 +repage $work/a.png &&
        [[ \$(convert $work/a.png -colorspace Gray -format '%[fx:mean>0.01]' info:) == 1 ]]" ||
        fail "the host's area stays black"
    [[ $(magenta_pixels "$work/a.png") == 0 ]] || fail "the host's background shows through"
    sleep 0.3
    shot 152x112+40+30 "$work/b.png"
    (($(differing_pixels "$work/a.png" "$work/b.png") > 100)) || fail "the picture does not change"
    shot_around_host "$work/after.png" 152 112
    [[ $(differing_pixels "$work/before.png" "$work/after.png") == 0 ]] ||
        fail "something was drawn outside the host window"

    # Mouse movement and clicks over the preview do not end it.
    xdotool mousemove 100 80 sleep 0.1 mousemove 120 90 click 1 click 3
    sleep 0.3
    running || fail "the mouse ended the preview"

    kill -USR1 "$host_pid"
    expect_exit 1 0
    end_case
}

# A host larger than the planes: the picture is clipped to 501 x 501, the rest black.
case_large_host_is_clipped() {
    start_case "large host window" 1024x768
    start_host 700 600
    start_preview /p "$host_id"
    wait_for 20 child_shown || fail "no preview window inside the host"
    wait_for 10 bash -c "import -window root -crop 501x501+40+30 +repage $work/a.png &&
        [[ \$(convert $work/a.png -colorspace Gray -format '%[fx:mean>0.01]' info:) == 1 ]]" ||
        fail "no picture in the top left 501 x 501"
    shot 199x600+541+30 "$work/right.png"
    shot 700x99+40+531 "$work/below.png"
    for part in right below; do
        [[ $(convert "$work/$part.png" -format '%[fx:maxima]' info:) == 0 ]] ||
            fail "the window $part of the picture is not black"
    done
    kill -USR1 "$host_pid"
    expect_exit 1 0
    end_case
}

password_required() {
    mkdir -p "$XDG_CONFIG_HOME/Dorivir_Vennora"
    printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"ScreenSaveUsePassword"=dword:%08x\n' \
        "$1" >"$XDG_CONFIG_HOME/Dorivir_Vennora/registry.reg"
}

# A refused password keeps the preview; the next key press, accepted, ends it.
case_key_press_asks_for_the_password() {
    start_case "key press with a password"
    password_required 1
    export LD_LIBRARY_PATH=$password_libs FAKE_PASSWORD_ANSWERS=01 FAKE_PASSWORD_LOG=$work/case/log
    start_host
    start_preview /p "$host_id"
    wait_for 20 child_shown || fail "no preview window inside the host"
    xdotool key --window "$child_id" a 2>/dev/null
    wait_for 5 grep -q VerifyScreenSavePwd "$FAKE_PASSWORD_LOG" || fail "the password was not asked for"
    sleep 0.5
    running || fail "a refused password ended the preview"
    grep -qx "VerifyScreenSavePwd $child_id" "$FAKE_PASSWORD_LOG" ||
        fail "the password dialog's owner is not the preview window: $(cat "$FAKE_PASSWORD_LOG")"
    xdotool windowfocus "$child_id" sleep 0.1 key b 2>/dev/null
    expect_exit 2 0
    [[ $(grep -c VerifyScreenSavePwd "$FAKE_PASSWORD_LOG") == 2 ]] || fail "not asked twice"
    xwininfo -id "$host_id" >/dev/null 2>&1 || fail "the host's window went with the preview"
    end_case
}

# Without a password setting, or without the host's library, a key press ends the preview.
case_key_press_ends_without_password() {
    local setting
    for setting in none 0 library-missing; do
        start_case "key press, password setting: $setting"
        export FAKE_PASSWORD_LOG=$work/case/log
        case $setting in
            0) password_required 0 && export LD_LIBRARY_PATH=$password_libs ;;
            library-missing) password_required 1 ;;
        esac
        start_host
        start_preview /p "$host_id"
        wait_for 20 child_shown || fail "no preview window inside the host"
        xdotool key --window "$child_id" space 2>/dev/null
        expect_exit 2 0
        [[ ! -e $FAKE_PASSWORD_LOG ]] || fail "the password library was asked"
        end_case
    done
}

# A handle that names no window: a message, exit code 1, nothing drawn.
case_no_such_window() {
    start_case "no such window"
    import -window root "$work/before.png"
    start_preview /p 12345
    expect_exit 20 1
    grep -q 12345 "$work/case/vennora.err" || fail "no message naming the window"
    import -window root "$work/after.png"
    [[ $(differing_pixels "$work/before.png" "$work/after.png") == 0 ]] || fail "something was drawn"
    [[ -z $(xdotool search --name 'Dorivir_Vennora|Vorarodav' 2>/dev/null) ]] || fail "a window was left"
    end_case
}

# No handle: a visible, topmost 152 x 112 popup named "Vorarodav" at the screen's corner.
case_popup_without_handle() {
    start_case "popup without a handle"
    start_preview /p
    popup_shown() {
        popup_id=$(xdotool search --name '^Vorarodav$' 2>/dev/null | head -1)
        [[ -n $popup_id ]] && xwininfo -id "$popup_id" | grep -q 'IsViewable'
    }
    wait_for 20 popup_shown || fail "no popup named Vorarodav"
    local info
    info=$(xwininfo -id "$popup_id")
    [[ $(grep -c -e 'Width: 152' -e 'Height: 112' -e 'Absolute upper-left X:  0' \
        -e 'Absolute upper-left Y:  0' <<<"$info") == 4 ]] || fail "popup geometry: $info"
    xprop -id "$popup_id" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "the popup is not topmost"
    wait_for 10 bash -c "import -window root -crop 152x112+0+0 +repage $work/a.png &&
        [[ \$(convert $work/a.png -colorspace Gray -format '%[fx:mean>0.01]' info:) == 1 ]]" ||
        fail "the popup stays black"
    xdotool key --window "$popup_id" Escape 2>/dev/null
    expect_exit 2 0
    end_case
}

case_draws_inside_the_host
case_large_host_is_clipped
case_key_press_asks_for_the_password
case_key_press_ends_without_password
case_no_such_window
case_popup_without_handle
