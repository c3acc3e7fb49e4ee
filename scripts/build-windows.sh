#!/bin/bash
# Installs what the Windows build needs (only what is missing), then cross-builds it in
# build-windows/ with mingw-w64. Extra arguments go to the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh windows
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build build-windows -j"$(nproc)"
