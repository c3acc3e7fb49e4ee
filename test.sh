#!/bin/bash
# Installs what is missing, builds everything with the sanitizers and runs the whole test suite,
# then cross-builds the core for Windows and runs its tests under Wine, then (without arguments)
# makes the packages twice and compares them, and installs the Debian package on a clean
# Debian 12. Arguments go to the ctest of both suites (-L, -R, ...) and leave the packages out.
# Fails if any part fails.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENNORA_SANITIZE=ON
cmake --build build-test -j"$(nproc)"
status=0
(cd build-test && ctest --output-on-failure --no-tests=error -j"$(nproc)" "$@") || status=$?
scripts/build-windows.sh
scripts/test-windows.sh "$@" || status=$?
if (($# == 0)); then
    scripts/check-reproducible.sh || status=$?
    tests/package/deb_clean_system_test.sh build-package/vennora_*_amd64.deb || status=$?
fi
exit "$status"
