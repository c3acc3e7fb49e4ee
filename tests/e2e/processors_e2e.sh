#!/bin/bash
# The program as users get it (a Release build without the sanitizers) on processors this machine
# is not: emulated by qemu-x86_64 as the x86-64 baseline (SSE2 only), a Nehalem (SSE4.2, no AVX)
# and a Haswell (AVX2, no AVX-512). On each it names the vector kernels it chose, writes a still
# and runs the full-screen saver until a key ends it. The emulator's x87 sine is not the
# processor's, so no picture is compared here; the kernels' exactness is tested natively.
set -euo pipefail

: "${VENNORA_PLAIN:?}"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
# The emulated program is some ten times slower than the native one.
patience=180

# Each model, and the kernels the program must choose on it.
models=("qemu64 scalar" "Nehalem scalar" "Haswell-noTSX avx2")

for entry in "${models[@]}"; do
    read -r model kernels <<<"$entry"
    VENNORA="$work/vennora-on-$model"
    printf '#!/bin/sh\nexec qemu-x86_64 -cpu %s %s "$@"\n' "$model" "$VENNORA_PLAIN" >"$VENNORA"
    chmod +x "$VENNORA"

    start_case "$model: --version names the $kernels kernels"
    "$VENNORA" --version >"$work/case/vennora.out" 2>"$work/case/vennora.err" ||
        fail "--version exits with $?"
    head -1 "$work/case/vennora.out" | grep -qxE 'vennora [0-9]+\.[0-9]+\.[0-9]+' ||
        fail "no version line: $(cat "$work/case/vennora.out")"
    [[ $(sed -n 2p "$work/case/vennora.out") == "vector kernels: $kernels" ]] ||
        fail "not the $kernels kernels: $(cat "$work/case/vennora.out")"
    end_case

    start_case "$model: --render writes a still"
    "$VENNORA" --render "$work/case/still.png" --width 160 --height 120 --seed 1000 \
        >"$work/case/vennora.out" 2>"$work/case/vennora.err" || fail "--render exits with $?"
    [[ $(identify -format '%m %wx%h' "$work/case/still.png") == "PNG 160x120" ]] ||
        fail "not a 160 x 120 PNG"
    end_case

    start_case "$model: /s computes frames and ends with 0 on a key" 640x480
    VENNORA_DEBUG_FPS=1 start_vennora /s
    wait_for window_shown '^Full$' || fail "no full-screen window"
    wait_for grep -qE '^vennora: [1-9][0-9]* frames/s' "$work/case/vennora.err" ||
        fail "no frames computed"
    wait_for area_not_black 640x480+0+0 "$work/shot.png" || fail "nothing is drawn"
    xdotool key Shift_L
    expect_exit 0 "after a key"
    end_case
done
