#!/bin/bash
# Runs a Windows program under Wine with its exit code: the emulator through which CTest runs the
# Windows build's tests. Uses $WINEPREFIX (scripts/test-windows.sh makes a fresh one per run);
# without it, a prefix of this user's in the temporary folder, made on first use.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers; "MPR.DLL" from the system folder before Wine's own (as
# scripts/test-windows.sh sets it).
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;mpr=n,b}
if [[ -z ${WINEPREFIX:-} ]]; then
    export WINEPREFIX="${TMPDIR:-/tmp}/vennora-wine-$(id -u)"
    mkdir -p "$WINEPREFIX"
    # Tests may start together: the first one makes the prefix, the others wait for it.
    exec 9>"$WINEPREFIX.lock"
    flock 9
    [[ -f $WINEPREFIX/system.reg ]] || wineboot -i >/dev/null 2>&1
    flock -u 9
    exec 9>&-
fi
exec wine "$@"
