#!/bin/bash
# Installs what is missing, builds everything with the sanitizers and runs the whole test suite,
# then cross-builds the core for Windows and runs its tests under Wine. Arguments go to the
# ctest of both suites (-L, -R, ...). Fails if either suite fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENNORA_SANITIZE=ON
cmake --build build-test -j"$(nproc)"
status=0
(cd build-test && ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@") || status=$?
scripts/build-windows.sh
scripts/test-windows.sh "$@" || status=$?
exit "$status"
