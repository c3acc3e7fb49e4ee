#!/bin/bash
# Runs the Windows build's tests (scripts/build-windows.sh builds them) under Wine, in a Wine
# prefix made fresh for this run and removed after it. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
# The Linux program, for the tests that compare the two systems' output: $VENNORA_LINUX_BINARY,
# or else build-test/vennora, brought up to date here (with what its build needs).
if [[ -z ${VENNORA_LINUX_BINARY:-} ]]; then
    scripts/deps.sh
    [[ -f build-test/CMakeCache.txt ]] ||
        cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVENNORA_SANITIZE=ON
    cmake --build build-test -j"$(nproc)" --target vennora
    export VENNORA_LINUX_BINARY=$PWD/build-test/vennora
fi
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/vennora-wine.XXXXXX")
# The prefix's shell folders (Pictures, Documents, ...) link to a home inside it, not the user's.
export WINEPREFIX HOME=$WINEPREFIX/home
mkdir "$HOME"
# No Mono or Gecko installers; "MPR.DLL" from the system folder before Wine's own, so that the
# tests' fake host library there is the one loaded.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;mpr=n,b"
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1
ctest --test-dir build-windows --output-on-failure --no-tests=error -j"$(nproc)" "$@"
