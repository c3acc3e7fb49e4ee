#!/bin/bash
# The full-screen saver (/s) against a real X server with no window manager: it covers the
# screen and animates, tolerates 5 pixels of pointer movement and ends on 6 along either axis
# or on a key, writes its first-run settings, and asks the host password library before ending.
# Each case has its own Xvfb.
set -euo pipefail

: "${VENNORA:?}" "${VENNORA_BUILD_DIR:?}"
password_libs=$VENNORA_BUILD_DIR/fixtures/password_libs
cursor_probe=$VENNORA_BUILD_DIR/fixtures/cursor_probe/cursor_probe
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
    rm -rf "$work/case" && mkdir -p "$work/case/config/Dorivir_Vennora" "$work/case/home" \
        "$work/case/runtime"
    chmod 700 "$work/case/runtime"
    export HOME=$work/case/home XDG_CONFIG_HOME=$work/case/config XDG_RUNTIME_DIR=$work/case/runtime
    unset LD_LIBRARY_PATH FAKE_PASSWORD_ANSWERS FAKE_PASSWORD_LOG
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

screenshot() { import -window root "$1" 2>/dev/null; }

# The largest channel value in the given area of a screenshot (0 = all black).
brightest() { convert "$1" -crop "$2" +repage -format '%[max]' info: 2>/dev/null; }

animating() {
    screenshot "$work/a.png" && (($(brightest "$work/a.png" "${screen_width}x${screen_height}+0+0") > 0))
}

# Checks that the cursor is blank (where the probe could be built).
expect_blank_cursor() {
    [[ -x $cursor_probe ]] || return 0
    local state
    state=$("$cursor_probe") || fail "cannot read the cursor"
    [[ $state == blank ]] || fail "the cursor is $state $1"
}

# Starts the saver with the given arguments and waits until its window is up and frames are drawn (the timer ticks only
# while the application is active, so by then it also holds the keyboard and the pointer).
start_saver() {
    "$VENNORA" "$@" </dev/null >"$work/vennora.out" 2>"$work/vennora.err" &
    vennora_pid=$!
    wait_for 60 xdotool search --onlyvisible --name '^Full$' >/dev/null ||
        fail "no full-screen window"
    saver_window=$(xdotool search --onlyvisible --name '^Full$' | head -1)
    wait_for 60 animating || fail "nothing is drawn"
    eval "$(xdotool getmouselocation --shell)"
    start_x=$X start_y=$Y
}

exited() { ! kill -0 "$vennora_pid" 2>/dev/null; }

# Waits for the saver to end and checks its exit code.
expect_end() {
    wait_for 30 exited || fail "still running after $1"
    local code=0
    wait "$vennora_pid" || code=$?
    vennora_pid=""
    ((code == 0)) || fail "exit code $code after $1"
}

# Checks that the saver is still running a moment after `what`.
expect_running() {
    sleep 1.5
    exited && fail "ended after $1"
    return 0
}

frames_change() {
    screenshot "$work/first.png"
    sleep 1
    screenshot "$work/second.png"
    local differing
    differing=$(compare -metric AE "$work/first.png" "$work/second.png" null: 2>&1 || true)
    ((${differing%% *} > 0))
}

start_case "covers the screen, animates and writes the first-run settings"
start_saver /s
geometry=$(xwininfo -id "$saver_window" | awk '/Absolute upper-left X/ {x=$NF}
    /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
[[ $geometry == "0 0 $screen_width $screen_height" ]] ||
    fail "window at $geometry, not over the whole screen"
expect_blank_cursor "while running"
screenshot "$work/shot.png"
outside=$((screen_width - 640))x$((screen_height - 480))+640+480
(($(brightest "$work/shot.png" "$outside") > 0)) || fail "the figure stays in a 640x480 corner"
frames_change || fail "two frames a second apart are the same"
registry=$XDG_CONFIG_HOME/Dorivir_Vennora/registry.reg
[[ -f $registry ]] || fail "no registry file written"
grep -q 'Dorivir_Vennora' "$registry" || fail "the settings key is missing"
for value in Speed Bright Vennora Size Segment Blur Rands Circle; do
    grep -q "\"$value\"=dword:" "$registry" || fail "\"$value\" not written"
done
grep -q '"Bright"=dword:00000064' "$registry" || fail "full-screen Bright default is not 100"
end_case

start_case "5 pixels right and down are tolerated, 6 right end it"
start_saver /s
xdotool mousemove $((start_x + 5)) $((start_y + 5))
expect_running "a movement of 5 pixels right and down"
xdotool mousemove $((start_x + 6)) "$start_y"
expect_end "a movement of 6 pixels right"
end_case

start_case "6 pixels up end it"
start_saver /s
xdotool mousemove "$start_x" $((start_y - 5))
expect_running "a movement of 5 pixels up"
xdotool mousemove "$start_x" $((start_y - 6))
expect_end "a movement of 6 pixels up"
end_case

start_case "mouse buttons alone do not end it, a key press does"
start_saver /s
xdotool click 1
expect_running "a button press"
xdotool key Shift_L
expect_end "a key press"
end_case

start_case "a refused password keeps it running, an accepted one ends it"
export LD_LIBRARY_PATH=$password_libs FAKE_PASSWORD_ANSWERS=01 FAKE_PASSWORD_LOG=$work/case/calls.log
printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"ScreenSaveUsePassword"=dword:00000001\n' \
    >"$XDG_CONFIG_HOME/Dorivir_Vennora/registry.reg"
start_saver /s
xdotool key x
expect_running "a refused password"
[[ $(grep -c '^VerifyScreenSavePwd' "$FAKE_PASSWORD_LOG") == 1 ]] || fail "the password was not asked"
grep -q "^VerifyScreenSavePwd $saver_window\$" "$FAKE_PASSWORD_LOG" ||
    fail "the password dialog's owner is not the saver window $saver_window"
frames_change || fail "not animating after a refused password"
expect_blank_cursor "after a refused password"
xdotool key x
expect_end "an accepted password"
[[ $(grep -c '^VerifyScreenSavePwd' "$FAKE_PASSWORD_LOG") == 2 ]] || fail "the password was not asked again"
end_case

start_case "no argument runs the saver too"
start_saver
xdotool key Escape
expect_end "a key press"
end_case

start_case "/a hands the password change to the host library"
export LD_LIBRARY_PATH=$password_libs FAKE_PASSWORD_LOG=$work/case/calls.log
code=0
"$VENNORA" /a 1234 </dev/null >"$work/vennora.out" 2>"$work/vennora.err" || code=$?
((code == 0)) || fail "exit code $code"
grep -qx 'PwdChangePasswordA SCRSAVE 1234 0 0' "$FAKE_PASSWORD_LOG" ||
    fail "the host's entry was not called with SCRSAVE, 1234, 0, 0"
end_case
