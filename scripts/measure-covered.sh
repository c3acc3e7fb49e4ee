#!/bin/bash
# What the full-screen saver costs while another full-screen window covers it, for one program or
# several turn about: each round starts an X server of its own (-noreset) at the given size,
# `vennora /s` with the first-run settings and, once its window is up, a full-screen xmessage
# over it; after a settling time it reads the processor time of the program and of the X server
# from /proc over the given seconds. Prints each round's cores, then the medians per program.
#
# Usage: scripts/measure-covered.sh [SIZE] [SECONDS] [ROUNDS] VENNORA...
#   SIZE      the screen, WIDTHxHEIGHT (default: 1920x1080)
#   SECONDS   how long to measure (default: 10)
#   ROUNDS    how many times each program runs, the programs taking turns (default: 3)
#   VENNORA   the programs to compare (default: build/vennora)
set -euo pipefail
cd "$(dirname "$0")/.."

size=${1:-1920x1080}
seconds=${2:-10}
rounds=${3:-3}
programs=("${@:4}")
((${#programs[@]})) || programs=(build/vennora)
for tool in "${programs[@]}" Xvfb xdpyinfo xdotool xmessage; do
    command -v "$tool" >/dev/null || { echo "measure-covered: $tool not found (./run.sh, scripts/deps.sh)" >&2; exit 1; }
done
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "measure-covered: size must be WIDTHxHEIGHT" >&2; exit 2; }

work=$(mktemp -d)
pids=()
stop_all() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
}
trap 'stop_all; rm -rf "$work"' EXIT

# utime + stime of a process, all its threads, in clock ticks.
ticks() {
    local stat
    stat=$(cat "/proc/$1/stat")
    stat=${stat##*) }
    awk '{print $12 + $13}' <<<"$stat"
}

# One round: prints "<program cores> <server cores>".
measure() {
    local program=$1 display server saver before_s before_x
    display=$((100 + RANDOM % 800))
    while [[ -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
    Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    server=$!
    pids+=("$server")
    export DISPLAY=:$display
    for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
    rm -rf "$work/config" "$work/runtime"
    mkdir -p "$work/config" && mkdir -m 700 "$work/runtime"
    XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime "$program" /s &
    saver=$!
    pids+=("$saver")
    timeout 30 xdotool search --sync --onlyvisible --pid "$saver" >/dev/null ||
        { echo "measure-covered: the saver showed no window" >&2; exit 1; }
    sleep 2  # past the first frames
    xmessage -geometry "${size}+0+0" "covering the saver" 2>/dev/null &
    pids+=($!)
    timeout 30 xdotool search --sync --onlyvisible --name '^xmessage$' >/dev/null ||
        { echo "measure-covered: the covering window did not appear" >&2; exit 1; }
    sleep 2  # the cover taken in
    before_s=$(ticks "$saver") before_x=$(ticks "$server")
    sleep "$seconds"
    kill -0 "$saver" 2>/dev/null || { echo "measure-covered: the saver ended early" >&2; exit 1; }
    awk -v hz="$(getconf CLK_TCK)" -v s="$seconds" -v a="$(($(ticks "$saver") - before_s))" \
        -v b="$(($(ticks "$server") - before_x))" 'BEGIN { printf "%.3f %.3f\n", a / hz / s, b / hz / s }'
    stop_all
}

echo "vennora /s at $size covered by a full-screen window, over $seconds s, cores (program, X server):"
for round in $(seq "$rounds"); do
    for i in "${!programs[@]}"; do
        result=$(measure "${programs[$i]}")
        echo "$i $result" >>"$work/results"
        echo "  round $round  ${programs[$i]}  $result"
    done
done
for i in "${!programs[@]}"; do
    awk -v i="$i" '$1 == i { print $2, $3 }' "$work/results" | sort -n | awk -v p="${programs[$i]}" '
        { program[NR] = $1; server[NR] = $2 }
        END { m = int((NR + 1) / 2); printf "  median  %s  program %.3f\n", p, program[m] }'
    awk -v i="$i" '$1 == i { print $3 }' "$work/results" | sort -n | awk -v p="${programs[$i]}" '
        { server[NR] = $1 }
        END { m = int((NR + 1) / 2); printf "  median  %s  X server %.3f\n", p, server[m] }'
done
