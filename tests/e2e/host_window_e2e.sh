#!/bin/bash
# The saver drawn into a window that a host owns, as XScreenSaver runs it: "--window-id ID" and
# "--root" with XSCREENSAVER_WINDOW. The figure covers the host's window and nothing else,
# animates, follows the window's size, leaves the cursor alone, and the program ends with
# exit code 0 on SIGTERM, SIGINT or the window's end. Each case has its own Xvfb.
set -euo pipefail

: "${VENNORA:?}" "${VENNORA_BUILD_DIR:?}"
host_program=$VENNORA_BUILD_DIR/fixtures/host_window/host_window
cursor_probe=$VENNORA_BUILD_DIR/fixtures/cursor_probe/cursor_probe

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
    rm -rf "$work/case" && mkdir -p "$work/case/config" "$work/case/home" "$work/case/runtime"
    chmod 700 "$work/case/runtime"
    export HOME=$work/case/home XDG_CONFIG_HOME=$work/case/config XDG_RUNTIME_DIR=$work/case/runtime
    unset XSCREENSAVER_WINDOW
    : >"$work/display"
    Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
    xvfb_pid=$!
    wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
    DISPLAY=:$(head -1 "$work/display")
    export DISPLAY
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

# Starts the host fixture (a magenta window of 200 x 150 at 40, 30); sets host_pid and host_id.
start_host() {
    "$host_program" 200 150 40 30 </dev/null >"$work/case/host.out" &
    host_pid=$!
    background+=("$host_pid")
    wait_for 10 test -s "$work/case/host.out" || fail "the host window did not appear"
    host_id=$(head -1 "$work/case/host.out")
}

start_saver() {
    "$VENNORA" "$@" </dev/null 2>"$work/case/vennora.err" &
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

# Waits up to `seconds` for the saver to end and checks its exit code.
expect_exit() {
    local seconds=$1 code=$2 status=0 start
    start=$(now_ms)
    if ! wait_for "$seconds" ended "$vennora_pid"; then
        wait_for 10 ended "$vennora_pid" || fail "the saver still runs after 10s"
        fail "the saver ended after $(($(now_ms) - start)) ms, more than ${seconds}s"
    fi
    wait "$vennora_pid" || status=$?
    [[ $status == "$code" ]] || fail "exit code $status, expected $code"
}

shot() { import -window root -crop "$1" +repage "$2"; }
magenta_pixels() { convert "$1" txt:- | grep -ci '#FF00FF' || true; }
differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# The host's whole area (width x height at 40, 30) shows the figure: no magenta, not black.
host_covered() {
    shot "$1x$2+40+30" "$work/covered.png" 2>/dev/null &&
        [[ $(magenta_pixels "$work/covered.png") == 0 ]] &&
        [[ $(convert "$work/covered.png" -colorspace Gray -format '%[fx:mean>0.01]' info:) == 1 ]]
}

# A screenshot with the host's area blacked out, to compare everything around it.
shot_around_host() {
    import -window root "$1"
    convert "$1" -fill black -draw "rectangle 40,30 $((40 + $2 - 1)),$((30 + $3 - 1))" "$1"
}

# Drawn over the whole host window and nowhere else, animating, following a resize, cursor
# untouched; SIGTERM (or SIGINT) ends it at once with exit code 0, the host's window stays.
check_hosted_run() {
    local signal=$1
    shot_around_host "$work/before.png" 200 150
    wait_for 20 host_covered 200 150 || fail "the host's window is not covered by the figure"
    shot 200x150+40+30 "$work/a.png"
    sleep 0.3
    shot 200x150+40+30 "$work/b.png"
    (($(differing_pixels "$work/a.png" "$work/b.png") > 100)) || fail "the figure does not change"
    shot_around_host "$work/after.png" 200 150
    [[ $(differing_pixels "$work/before.png" "$work/after.png") == 0 ]] ||
        fail "something was drawn outside the host's window"
    if [[ -x $cursor_probe ]]; then
        xdotool mousemove 140 100
        [[ $("$cursor_probe") == visible ]] || fail "the cursor over the host's window is blank"
    fi
    xdotool windowsize "$host_id" 400 300
    wait_for 5 host_covered 400 300 || fail "the figure does not follow the window to 400 x 300"
    xdotool windowsize "$host_id" 120 90
    wait_for 5 host_covered 120 90 || fail "the figure does not follow the window to 120 x 90"
    kill "-$signal" "$vennora_pid"
    expect_exit 1 0
    xwininfo -id "$host_id" >/dev/null 2>&1 || fail "the host's window went with the saver"
}

case_window_id() {
    start_case "--window-id: drawn into the host, SIGTERM ends it"
    start_host
    start_saver --window-id "$(printf '0x%x' "$host_id")"
    check_hosted_run TERM
    end_case
}

case_root_with_xscreensaver_window() {
    start_case "--root with XSCREENSAVER_WINDOW: drawn into the host, SIGINT ends it"
    start_host
    XSCREENSAVER_WINDOW=$(printf '0x%x' "$host_id") start_saver --root
    check_hosted_run INT
    end_case
}

case_host_destroys_its_window() {
    start_case "-window-id: the host destroying its window ends it"
    start_host
    start_saver -window-id "$host_id"
    wait_for 20 host_covered 200 150 || fail "the host's window is not covered by the figure"
    kill -USR1 "$host_pid"
    expect_exit 2 0
    end_case
}

case_root_window() {
    start_case "--root without XSCREENSAVER_WINDOW: drawn on the root window"
    start_saver --root
    screen_drawn() {
        shot 640x480+0+0 "$work/root.png" 2>/dev/null &&
            [[ $(convert "$work/root.png" -colorspace Gray -format '%[fx:mean>0.01]' info:) == 1 ]]
    }
    wait_for 20 screen_drawn || fail "nothing drawn on the root window"
    sleep 0.3
    shot 640x480+0+0 "$work/root2.png"
    (($(differing_pixels "$work/root.png" "$work/root2.png") > 100)) || fail "the figure does not change"
    kill -TERM "$vennora_pid"
    expect_exit 1 0
    end_case
}

case_no_such_window() {
    start_case "--window-id naming no window: exit code 1, nothing drawn"
    import -window root "$work/before.png"
    start_saver --window-id 0x3fffff0
    expect_exit 20 1
    grep -q '0x3fffff0' "$work/case/vennora.err" || fail "no message naming the window"
    import -window root "$work/after.png"
    [[ $(differing_pixels "$work/before.png" "$work/after.png") == 0 ]] || fail "something was drawn"
    end_case
}

case_window_id
case_root_with_xscreensaver_window
case_host_destroys_its_window
case_root_window
case_no_such_window
