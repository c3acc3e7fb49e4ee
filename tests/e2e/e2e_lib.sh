# Plumbing shared by the end-to-end scripts: a work folder and private environment per case, an
# Xvfb per case, polling with deadlines, process ends, screenshots and pixel measures.
# Sourced by the *_e2e.sh scripts (this file's name keeps it out of the test list).
# shellcheck shell=bash

work=$(mktemp -d)
case_name=""
xvfb_pid=""
vennora_pid=""
# Processes started in the background that the case's end (or the script's) stops.
background=()
# Functions run first when the script exits, for processes that are not our children.
cleanup_hooks=()

e2e_cleanup() {
    local hook pid
    for hook in "${cleanup_hooks[@]}"; do
        "$hook" || true
    done
    for pid in "${background[@]}" $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap e2e_cleanup EXIT

# Prints a file's lines (the last `lines` of them, if given) behind a label, if it has any.
show_file() {
    local file=$1 label=$2 lines=${3:-}
    [[ -s $file ]] || return 0
    if [[ -n $lines ]]; then
        tail -n "$lines" "$file" | sed "s/^/  $label: /" >&2
    else
        sed "s/^/  $label: /" "$file" >&2
    fi
}

# What a failure shows besides its message; a script whose program logs elsewhere redefines it.
show_logs() { show_file "$work/case/vennora.err" vennora; }

# Reports a failed check of the current case, with the logs, and ends the script.
fail() {
    echo "FAIL${case_name:+ [$case_name]}: $*" >&2
    show_logs
    exit 1
}

now_ms() { echo $((${EPOCHREALTIME//[!0-9]/} / 1000)); }

# How long a step may take before the test gives up on it, in seconds: a limit for a program
# that hangs, not a measure of speed, so generous enough for the sanitizers and Wine on a busy
# machine.
patience=60

# Polls a command every 50 ms until it succeeds, or fails once `patience` seconds have passed.
wait_for() {
    local deadline=$(($(now_ms) + patience * 1000))
    until "$@"; do
        (($(now_ms) < deadline)) || return 1
        sleep 0.05
    done
}

# The build's type (CMAKE_BUILD_TYPE). How soon a user sees a reaction is timed in a Release
# build only: the sanitizers and the debug information make the others many times slower.
build_type=${VENNORA_BUILD_TYPE:-unknown}

# Runs a command (a key press, say) and waits until no viewable window's name matches the
# pattern. In a Release build the window must be gone within `seconds` of the command, as a
# user would notice a later end; other builds print the time only.
expect_window_gone_within() {
    local seconds=$1 pattern=$2 what=$3 start took
    shift 3
    "$@"
    start=$(now_ms)
    wait_for no_visible_window "$pattern" || fail "the window stays after $what"
    took=$(($(now_ms) - start))
    if [[ $build_type == Release ]]; then
        ((took <= seconds * 1000)) || fail "the window went $took ms after $what, later than $seconds s"
        echo "   the window went $took ms after $what"
    else
        echo "   the window went $took ms after $what (timed in a Release build only; this is $build_type)"
    fi
}

# Starts an X server of the given size (e.g. 640x480) on a free display, waits until it takes
# clients and exports DISPLAY. With -noreset the server does not reset when its last client
# leaves: a program that connected just then was refused.
start_xvfb() {
    start_x_server Xvfb -screen 0 "${1}x24" -nolisten tcp -noreset
    xvfb_pid=$x_server_pid
}

# Starts an X server program with its arguments after the display number, waits until it takes
# clients, exports DISPLAY and sets x_server_pid. The display is drawn at random from :100 to
# :999 rather than the first free one, which every run on the machine reaches for at once; a
# number that proves taken is drawn again.
start_x_server() {
    local display try ready=$work/display.$1
    for try in 1 2 3 4 5 6 7 8 9 10; do
        display=$((100 + RANDOM % 900))
        [[ ! -e /tmp/.X$display-lock && ! -e /tmp/.X11-unix/X$display ]] || continue
        : >"$ready"
        "$1" ":$display" -displayfd 3 "${@:2}" 3>"$ready" 2>/dev/null &
        x_server_pid=$!
        wait_for x_server_ready "$ready" || fail "$1 did not start"
        if [[ -s $ready ]]; then
            export DISPLAY=:$display
            return
        fi
        wait "$x_server_pid" 2>/dev/null || true
    done
    fail "no free X display after $try tries"
}
# Whether the X server just started takes clients, or has ended.
x_server_ready() { [[ -s $1 ]] || ended "$x_server_pid"; }

# Splits the case's X screen of 2048 x 768 into two monitors of 1024 x 768 side by side, as
# RandR reports them to toolkits; the one named (left or right) is the primary one.
split_into_two_monitors() {
    local left=left right=right
    if [[ $1 == left ]]; then
        left="*left"
    else
        right="*right"
    fi
    { xrandr --setmonitor "$left" 1024/271x768/203+0+0 screen &&
        xrandr --setmonitor "$right" 1024/271x768/203+1024+0 none; } >/dev/null 2>&1 ||
        fail "xrandr cannot define two monitors"
    [[ $(xrandr --listmonitors | head -1) == "Monitors: 2" ]] ||
        fail "not two monitors: $(xrandr --listmonitors)"
}

# The two monitors' areas of such a screen.
left_monitor=1024x768+0+0
right_monitor=1024x768+1024+0

# Whether both monitors show the same picture at once: the whole screen taken in one shot, its
# halves compared. A shot may fall between the two monitors' paints of a frame: poll it.
same_on_both_monitors() {
    screenshot "$work/both.png" 2>/dev/null &&
        convert "$work/both.png" -crop "$left_monitor" +repage "$work/left.png" &&
        convert "$work/both.png" -crop "$right_monitor" +repage "$work/right.png" &&
        shows_picture "$work/left.png" &&
        [[ $(differing_pixels "$work/left.png" "$work/right.png") == 0 ]]
}

# Whether each monitor shows a new picture, one after the other.
both_monitors_change() { picture_changes "$left_monitor" 0 && picture_changes "$right_monitor" 0; }

# Starts a case: names it and gives it fresh, private HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR
# under $work/case, with none of the variables that cases set for vennora; with a screen size
# (e.g. 640x480) also its own Xvfb.
start_case() {
    case_name=$1
    rm -rf "$work/case" && mkdir -p "$work/case/config" "$work/case/home" "$work/case/runtime"
    chmod 700 "$work/case/runtime"
    export HOME=$work/case/home XDG_CONFIG_HOME=$work/case/config XDG_RUNTIME_DIR=$work/case/runtime
    unset LD_LIBRARY_PATH FAKE_PASSWORD_ANSWERS FAKE_PASSWORD_LOG XSCREENSAVER_WINDOW
    if [[ -n ${2:-} ]]; then
        start_xvfb "$2"
    fi
}

# Ends a passed case: stops what it left running, then its Xvfb.
end_case() {
    local pid
    for pid in "${background[@]}" $xvfb_pid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    background=()
    xvfb_pid=""
    echo "ok [$case_name]"
}

# Starts vennora in the background with the given arguments (input from /dev/null, output in
# $work/case/vennora.out and vennora.err) and sets vennora_pid.
start_vennora() {
    "$VENNORA" "$@" </dev/null >"$work/case/vennora.out" 2>"$work/case/vennora.err" &
    vennora_pid=$!
    background+=("$vennora_pid")
}

# Whether a process has ended: gone, or a zombie that no `wait` has reaped yet.
ended() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) }
    [[ ${stat:0:1} == Z ]]
}

running() { ! ended "$vennora_pid"; }

# Waits for vennora to end and checks its exit code; `after` ("after a key press") says what
# should have ended it.
expect_exit() {
    local code=$1 after=${2:+ $2} status=0
    wait_for ended "$vennora_pid" || fail "not ended within $patience s$after"
    wait "$vennora_pid" || status=$?
    forget_pid "$vennora_pid"
    [[ $status == "$code" ]] || fail "exit code $status$after, expected $code"
}

# Drops a reaped process from the ones to stop, so that its number is never signalled again.
forget_pid() {
    local pid kept=()
    for pid in "${background[@]}"; do
        [[ $pid == "$1" ]] || kept+=("$pid")
    done
    background=("${kept[@]}")
}

# The first window whose name matches the pattern and that is viewable, if any.
visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }

# Whether a viewable window's name matches the pattern; sets window_id to the first such.
window_shown() {
    window_id=$(visible_window "$1")
    [[ -n $window_id ]]
}

no_visible_window() { [[ -z $(visible_window "$1") ]]; }

# A window's place on the screen and size, as "x y width height".
window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# Takes a screenshot of the whole screen, or only of an area (WxH+X+Y).
screenshot() {
    local crop=()
    [[ -z ${2:-} ]] || crop=(-crop "$2" +repage)
    import -window root "${crop[@]}" "$1"
}

# The largest channel value in an image, or in an area (WxH+X+Y) of it (0 = all black).
brightest() {
    local crop=()
    [[ -z ${2:-} ]] || crop=(-crop "$2" +repage)
    convert "$1" "${crop[@]}" -format '%[max]' info:
}

# Whether an image shows a picture: mean brightness above 1 % (not black, nor nearly).
shows_picture() { [[ $(convert "$1" -colorspace Gray -format '%[fx:mean>0.01]' info:) == 1 ]]; }

# Screenshots of an area into a file, telling whether any pixel in it is not black / whether it
# shows a picture. Quiet, for polling.
area_not_black() {
    local max
    screenshot "$2" "$1" 2>/dev/null && max=$(brightest "$2" 2>/dev/null) && ((max > 0))
}
area_shows_picture() { screenshot "$2" "$1" 2>/dev/null && shows_picture "$2"; }

differing_pixels() { compare -metric AE "$1" "$2" null: 2>&1 || true; }

# Waits until the area shows more than `pixels` pixels other than in a screenshot taken first
# (left in $work/first.png; the changed one in $work/second.png).
picture_changes() {
    local area=$1 pixels=$2
    screenshot "$work/first.png" "$area"
    wait_for area_differs_from "$work/first.png" "$area" "$pixels"
}
area_differs_from() {
    screenshot "$work/second.png" "$2" 2>/dev/null &&
        (($(differing_pixels "$1" "$work/second.png") > $3))
}

# Whether the keyboard focus is on the window.
focused() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$1" ]]; }

# Gives a window the keyboard focus and waits until it has it, so that keys typed next reach it.
focus_window() {
    xdotool windowfocus "$1" 2>/dev/null
    wait_for focused "$1" || fail "window $1 does not get the focus"
}

# Writes the host's setting whether ending the saver asks for the password (1) or not (0).
write_password_setting() {
    mkdir -p "$XDG_CONFIG_HOME/Dorivir_Vennora"
    printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"ScreenSaveUsePassword"=dword:%08x\n' \
        "$1" >"$XDG_CONFIG_HOME/Dorivir_Vennora/registry.reg"
}

# The host window fixture: a magenta top-level window, by default 152 x 112 at 40, 30 (where
# every case puts it). Starts it with `width height [x y]`, or the default, and sets host_pid
# and host_id.
start_host() {
    "$VENNORA_BUILD_DIR/fixtures/host_window/host_window" "$@" </dev/null >"$work/case/host.out" &
    host_pid=$!
    background+=("$host_pid")
    wait_for test -s "$work/case/host.out" || fail "the host window did not appear"
    # shellcheck disable=SC2034 # for the scripts
    host_id=$(head -1 "$work/case/host.out")
}

# Pixels of the host's magenta background in an image.
magenta_pixels() { convert "$1" txt:- | grep -ci '#FF00FF' || true; }

# A screenshot with the host's area (width x height at 40, 30) blacked out, to compare
# everything around it.
shot_around_host() {
    screenshot "$1"
    convert "$1" -fill black -draw "rectangle 40,30 $((40 + $2 - 1)),$((30 + $3 - 1))" "$1"
}

# Whether the screen (or, with a host's width and height, all around the host) still looks as
# in an earlier shot.
screen_unchanged_since() {
    local before=$1
    if [[ -n ${2:-} ]]; then
        shot_around_host "$work/now.png" "$2" "$3"
    else
        screenshot "$work/now.png"
    fi
    [[ $(differing_pixels "$before" "$work/now.png") == 0 ]]
}

# Checks that the pointer's cursor is blank or visible.
expect_cursor() {
    local expected=$1 why=$2 probe=$VENNORA_BUILD_DIR/fixtures/cursor_probe/cursor_probe state
    [[ -x $probe ]] || fail "no cursor probe at $probe"
    state=$("$probe") || fail "cannot read the cursor"
    [[ $state == "$expected" ]] || fail "the cursor is $state $why"
}
