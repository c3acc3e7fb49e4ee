#!/bin/bash
# Installs what is missing, builds the program and starts it with the given switches.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVENNORA_TESTS=OFF -DVENNORA_BENCH=OFF >/dev/null
cmake --build build --target vennora -j"$(nproc)" >/dev/null
exec build/vennora "$@"
