#!/bin/bash
# The full-screen saver computes nothing while nobody can see it. An X server without the DPMS
# extension (Xvfb has none) reads as an awake display, so the saver animates. Covered by another
# full-screen window, the saver uses no processor time; uncovered, its frames move again at once.
# Each case has its own Xvfb.
set -euo pipefail

: "${VENNORA:?}" "${VENNORA_BUILD_DIR:?}"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

screen_area=1024x768+0+0

# The processor time a process has used so far, in clock ticks (user and system, all threads).
cpu_ticks() {
    local stat
    stat=$(cat "/proc/$1/stat")
    stat=${stat##*) }
    # Fields 14 and 15 of the whole line are the 12th and 13th after the name.
    awk '{print $12 + $13}' <<<"$stat"
}

# Whether the process used no more than `ticks` clock ticks over `seconds` seconds.
cpu_at_most() {
    local pid=$1 ticks=$2 seconds=$3 before
    before=$(cpu_ticks "$pid")
    sleep "$seconds"
    (($(cpu_ticks "$pid") - before <= ticks))
}

start_saver() {
    mkdir -p "$XDG_CONFIG_HOME/Dorivir_Vennora"
    start_vennora /s
    wait_for window_shown '^Full$' || fail "no full-screen window"
    wait_for area_shows_picture "$screen_area" "$work/shot.png" || fail "no figure on the screen"
}

start_case "a server without DPMS is an awake display: the saver animates" 1024x768
xset q | grep -q "Server does not have the DPMS Extension" ||
    fail "this X server has DPMS: $(xset q | grep -A2 DPMS)"
probe=$("$VENNORA_BUILD_DIR/fixtures/dpms_probe/dpms_probe") || fail "the DPMS probe failed"
[[ $probe == "extension 0 enabled 0 level 0 asleep 0" ]] || fail "the saver reads: $probe"
start_saver
picture_changes "$screen_area" 0 || fail "the figure does not move"
end_case

start_case "covered by a full-screen window it computes nothing, uncovered it moves at once" \
    1024x768
start_saver
picture_changes "$screen_area" 0 || fail "the figure does not move"
hz=$(getconf CLK_TCK)
start_host 1024 768 0 0
cover_pid=$host_pid
wait_for window_shown '^Vennora host$' || fail "the covering window did not appear"
# A hundredth of a core over three seconds, once the saver has taken in its cover.
rest_ticks=$((hz * 3 / 100))
wait_for cpu_at_most "$vennora_pid" 0 1 || fail "the covered saver keeps using the processor"
cpu_at_most "$vennora_pid" "$rest_ticks" 3 || fail "the covered saver used more than 0.01 cores"
running || fail "the saver ended under cover"
screenshot "$work/covered.png" "$screen_area"
kill "$cover_pid"
wait "$cover_pid" 2>/dev/null || true
forget_pid "$cover_pid"
start=$(now_ms)
wait_for area_differs_from "$work/covered.png" "$screen_area" 0 || fail "nothing shows after the cover went"
picture_changes "$screen_area" 0 || fail "the figure does not move again once uncovered"
took=$(($(now_ms) - start))
if [[ $build_type == Release ]]; then
    ((took <= 1000)) || fail "the figure moved again $took ms after the cover went, later than 1 s"
fi
echo "   moving again $took ms after the cover went"
running || fail "the saver ended after the cover went"
xdotool key space
expect_exit 0 "after a key press"
end_case
