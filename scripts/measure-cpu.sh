#!/bin/bash
# What the full-screen saver costs, the X server's work for it included: starts `vennora /s`
# under an X server of its own (Xvfb) at the given size, with the first-run settings, lets it
# settle, then reads the processor time of the program and of the X server from /proc over the
# given seconds. With a second program (the commit before, say), the two run turn about, each
# on a fresh X server, for the given number of rounds, and the medians are compared.
#
# Usage: scripts/measure-cpu.sh [SIZE] [SECONDS] [VENNORA] [MONITORS] [BEFORE] [ROUNDS]
#   SIZE      the X screen, WIDTHxHEIGHT (default: 1920x1080)
#   SECONDS   how long to measure each run (default: 10)
#   VENNORA   the program (default: build/vennora, built by ./run.sh)
#   MONITORS  1, or 2 for the screen split into two RandR monitors side by side, the left one
#             primary (default: 1); two 3840 x 2160 monitors are SIZE 7680x2160 with 2
#   BEFORE    a second program to measure turn about with VENNORA (default: none)
#   ROUNDS    runs of each program (default: 1 without BEFORE, 3 with it)
# Prints each run's cores (vennora, X server, total), frame rate and processor time a frame (both
# processes, ms) and, over several runs, their medians.
set -euo pipefail
cd "$(dirname "$0")/.."

size=${1:-1920x1080}
seconds=${2:-10}
vennora=${3:-build/vennora}
monitors=${4:-1}
before=${5:-}
rounds=${6:-$([[ -n $before ]] && echo 3 || echo 1)}
programs=("$vennora")
[[ -z $before ]] || programs+=("$before")
for tool in "${programs[@]}" Xvfb xdpyinfo xdotool xrandr; do
    command -v "$tool" >/dev/null || { echo "measure-cpu: $tool not found (./run.sh, scripts/deps.sh)" >&2; exit 1; }
done
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "measure-cpu: size must be WIDTHxHEIGHT" >&2; exit 2; }
[[ $monitors == [12] ]] || { echo "measure-cpu: monitors must be 1 or 2" >&2; exit 2; }
[[ $rounds =~ ^[1-9][0-9]*$ ]] || { echo "measure-cpu: rounds must be a number" >&2; exit 2; }

work=$(mktemp -d)
pids=()
# Stops what was started, the last first (the saver before its X server).
stop_all() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[$i]}" 2>/dev/null || true
        wait "${pids[$i]}" 2>/dev/null || true
    done
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# utime + stime of a whole process (fields 14 and 15 of /proc/<pid>/stat), in clock ticks.
ticks() {
    local fields
    fields=$(sed 's/.*) //' "/proc/$1/stat")
    set -- $fields
    echo $((${12} + ${13}))
}

# Starts an X server of SIZE on a free display (-noreset: it must not reset when xrandr, its
# last client, leaves, or the monitors would be gone), splits it when asked, and exports DISPLAY
# and xvfb.
start_server() {
    local display=90
    while [[ -e /tmp/.X$display-lock || -e /tmp/.X11-unix/X$display ]]; do display=$((display + 1)); done
    Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb=$!
    pids+=("$xvfb")
    export DISPLAY=:$display
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    xdpyinfo >/dev/null 2>&1 || { echo "measure-cpu: Xvfb did not start" >&2; exit 1; }
    if ((monitors == 2)); then
        # Millimetres at 96 dpi; the saver's own window covers the primary (left) half.
        local half=$((${size%x*} / 2)) height=${size#*x}
        xrandr --setmonitor '*left' "$half/$((half * 254 / 960))x$height/$((height * 254 / 960))+0+0" screen >/dev/null &&
            xrandr --setmonitor right "$half/$((half * 254 / 960))x$height/$((height * 254 / 960))+$half+0" none >/dev/null ||
            { echo "measure-cpu: xrandr cannot split the screen" >&2; exit 1; }
        [[ $(xrandr --listmonitors | head -1) == "Monitors: 2" ]] ||
            { echo "measure-cpu: the split did not take: $(xrandr --listmonitors | tr '\n' ' ')" >&2; exit 1; }
    fi
}

# One run of a program: writes "vennora-cores server-cores frames-per-second" into $work/run.
# A program that falls behind shows fewer frames, and so costs less than it would at full pace:
# the frame rate it reports (VENNORA_DEBUG_FPS, once a second) is averaged over the same seconds.
measure() {
    local program=$1
    start_server
    rm -rf "$work/config" "$work/runtime"
    mkdir -m 700 "$work/runtime"
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime VENNORA_DEBUG_FPS=1 \
        "$program" /s 2>"$work/stderr" &
    local saver=$!
    pids+=("$saver")
    timeout 30 xdotool search --sync --onlyvisible --pid "$saver" >/dev/null ||
        { echo "measure-cpu: $program showed no window" >&2; exit 1; }
    sleep 2  # past the first frames and the worker threads' start
    local saver0 server0 saver1 server1 line0
    saver0=$(ticks "$saver") server0=$(ticks "$xvfb") line0=$(wc -l <"$work/stderr")
    sleep "$seconds"
    saver1=$(ticks "$saver") server1=$(ticks "$xvfb")
    local fps
    fps=$(tail -n +$((line0 + 1)) "$work/stderr" | head -n "$seconds" |
        awk '/frames\/s/ { sum += $2; n++ } END { printf "%.1f", n ? sum / n : 0 }')
    kill -0 "$saver" 2>/dev/null || { echo "measure-cpu: $program ended early" >&2; exit 1; }
    stop_all
    awk -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v a=$((saver1 - saver0)) -v b=$((server1 - server0)) \
        -v fps="$fps" 'BEGIN { printf "%.3f %.3f %s\n", a / hz / s, b / hz / s, fps }' >"$work/run"
}

what="vennora /s on an X screen of $size"
((monitors == 1)) || what+=" split into two monitors"
echo "$what, ${seconds} s a run, cores (load before: $(cut -d' ' -f1-3 /proc/loadavg)):"
printf '  %-40s %8s %8s %8s %8s %9s\n' program vennora "X server" total frames/s ms/frame
for round in $(seq "$rounds"); do
    for i in "${!programs[@]}"; do
        measure "${programs[$i]}"
        cat "$work/run" >>"$work/results.$i"
        awk -v name="${programs[$i]}" '{ printf "  %-40s %8.3f %8.3f %8.3f %8.1f %9.2f\n", name, $1, $2, $1 + $2, $3, ($3 > 0 ? 1000 * ($1 + $2) / $3 : 0) }' "$work/run"
    done
done
if ((rounds > 1)); then
    echo "medians of $rounds runs (load after: $(cut -d' ' -f1-3 /proc/loadavg)):"
    for i in "${!programs[@]}"; do
        awk -v name="${programs[$i]}" '
            { own[NR] = $1; server[NR] = $2; total[NR] = $1 + $2; fps[NR] = $3; ms[NR] = $3 > 0 ? 1000 * ($1 + $2) / $3 : 0 }
            function median(a, n,   i, j, t) {
                for (i = 2; i <= n; i++) for (j = i; j > 1 && a[j - 1] > a[j]; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
                return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
            }
            END { printf "  %-40s %8.3f %8.3f %8.3f %8.1f %9.2f\n", name, median(own, NR), median(server, NR), median(total, NR), median(fps, NR), median(ms, NR) }' \
            "$work/results.$i"
    done
fi
