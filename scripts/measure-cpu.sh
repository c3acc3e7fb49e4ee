#!/bin/bash
# What the full-screen saver costs: starts `vennora /s` under an X server of its own at the given
# size, with the first-run settings, lets it settle, then reads its processor time from /proc
# over the given seconds. Prints the cores it used, in total and by thread.
#
# Usage: scripts/measure-cpu.sh [SIZE] [SECONDS] [VENNORA] [MONITORS]
#   SIZE      the screen, WIDTHxHEIGHT (default: 1920x1080)
#   SECONDS   how long to measure (default: 10)
#   VENNORA   the program (default: build/vennora, built by ./run.sh)
#   MONITORS  1, or 2 for the screen split into two RandR monitors side by side, the left one
#             primary (default: 1)
set -euo pipefail
cd "$(dirname "$0")/.."

size=${1:-1920x1080}
seconds=${2:-10}
vennora=${3:-build/vennora}
monitors=${4:-1}
for tool in "$vennora" Xvfb xdpyinfo xdotool xrandr; do
    command -v "$tool" >/dev/null || { echo "measure-cpu: $tool not found (./run.sh, scripts/deps.sh)" >&2; exit 1; }
done
[[ $size =~ ^[0-9]+x[0-9]+$ ]] || { echo "measure-cpu: size must be WIDTHxHEIGHT" >&2; exit 2; }
[[ $monitors == [12] ]] || { echo "measure-cpu: monitors must be 1 or 2" >&2; exit 2; }

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=90
while [[ -e /tmp/.X$display-lock ]]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=:$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "measure-cpu: Xvfb did not start" >&2; exit 1; }
if ((monitors == 2)); then
    # Millimetres at 96 dpi; the saver's own window covers the primary (left) half.
    half=$((${size%x*} / 2)) height=${size#*x}
    xrandr --setmonitor '*left' "$half/$((half * 254 / 960))x$height/$((height * 254 / 960))+0+0" screen >/dev/null &&
        xrandr --setmonitor right "$half/$((half * 254 / 960))x$height/$((height * 254 / 960))+$half+0" none >/dev/null ||
        { echo "measure-cpu: xrandr cannot split the screen" >&2; exit 1; }
fi

export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
"$vennora" /s &
saver=$!
pids+=("$saver")
timeout 30 xdotool search --sync --onlyvisible --pid "$saver" >/dev/null ||
    { echo "measure-cpu: the saver showed no window" >&2; exit 1; }
sleep 2  # past the first frames and the worker threads' start

# utime + stime (fields 14 and 15) of /proc/<pid>/task/<tid>/stat, by thread.
ticks() {
    for stat in /proc/"$saver"/task/*/stat; do
        local tid=${stat%/stat}
        tid=${tid##*/}
        # The name may hold spaces; the fields after it follow its closing bracket.
        local fields
        fields=$(sed 's/.*) //' "$stat" 2>/dev/null) || continue
        set -- $fields
        echo "$tid ${12} ${13} $(cat /proc/"$saver"/task/"$tid"/comm 2>/dev/null)"
    done
}
ticks >"$work/before"
sleep "$seconds"
ticks >"$work/after"
kill -0 "$saver" 2>/dev/null || { echo "measure-cpu: the saver ended early" >&2; exit 1; }

hz=$(getconf CLK_TCK)
echo "vennora /s at $size over ${seconds} s (cores):"
join "$work/before" "$work/after" | awk -v hz="$hz" -v s="$seconds" '
    { used = ($5 + $6 - $2 - $3) / hz / s; total += used
      printf "  thread %-8s %-16s %.3f\n", $1, $4, used }
    END { printf "  total                     %.3f\n", total }'
