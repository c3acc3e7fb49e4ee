#!/bin/bash
# Runs the Windows build's tests (scripts/build-windows.sh builds them) under Wine, in a Wine
# prefix made fresh for this run and removed after it. Arguments go to ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
WINEPREFIX=$(mktemp -d "${TMPDIR:-/tmp}/vennora-wine.XXXXXX")
export WINEPREFIX
# No Mono or Gecko installers; "MPR.DLL" from the system folder before Wine's own, so that the
# tests' fake host library there is the one loaded.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;mpr=n,b"
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
}
trap cleanup EXIT
wineboot -i >/dev/null 2>&1
# The Linux program, when it is built, for the tests that compare the two systems' output.
if [[ -z ${VENNORA_LINUX_BINARY:-} && -x build-test/vennora ]]; then
    export VENNORA_LINUX_BINARY=$PWD/build-test/vennora
fi
ctest --test-dir build-windows --output-on-failure -j"$(nproc)" "$@"
