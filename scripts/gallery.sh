#!/bin/bash
# Draws docs/patterns.png: the twelve patterns side by side, a 4 x 3 grid of stills rendered by
# `vennora --render` with fixed seeds and the first-run settings (stored settings are not
# used), each labelled with its number.
#
# Usage: scripts/gallery.sh [VENNORA] [OUTPUT]
#   VENNORA  the program (default: build/vennora, built by ./run.sh)
#   OUTPUT   the picture to write (default: docs/patterns.png)
set -euo pipefail
cd "$(dirname "$0")/.."

vennora=${1:-build/vennora}
output=${2:-docs/patterns.png}
font=/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf
for tool in "$vennora" montage; do
    command -v "$tool" >/dev/null || { echo "gallery: $tool not found (./run.sh, scripts/deps.sh)" >&2; exit 1; }
done
[[ -f $font ]] || { echo "gallery: $font not found (scripts/deps.sh)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# An empty settings folder: every still starts from the first-run settings.
export XDG_CONFIG_HOME=$work/config
for pattern in $(seq 1 12); do
    # One seed per pattern, so that each still has its own start phases, the same every time.
    "$vennora" --render "$work/$pattern.png" --pattern "$pattern" --width 320 --height 240 \
        --size 10 --segment 5 --circle --seed $((36000000 + 1000 * pattern))
done
montage $(for pattern in $(seq 1 12); do echo "-label" "$pattern" "$work/$pattern.png"; done) \
    -tile 4x3 -geometry +4+4 -background black -fill '#E1BE00' -font "$font" -pointsize 18 -depth 8 \
    "$output"
echo "wrote $output"
