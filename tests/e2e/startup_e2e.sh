#!/bin/bash
# The command line before any window: without an X display every mode says so in one line and
# exits 1 (no toolkit abort, no core dump); --help and --version need no display and exit 0.
set -euo pipefail

: "${VENNORA:?}"
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# Runs vennora in the case's folder under `env` with the arguments before "--" (such as
# -u DISPLAY), vennora's own after it, with core files allowed so that an abort would leave
# one. Sets code.
run_vennora() {
    local settings=(-u QT_QPA_PLATFORM)
    while [[ $1 != -- ]]; do
        settings+=("$1")
        shift
    done
    shift
    code=0
    (cd "$work/case" && ulimit -c unlimited && exec env "${settings[@]}" "$VENNORA" "$@") \
        </dev/null >"$work/case/vennora.out" 2>"$work/case/vennora.err" || code=$?
}

# A display number with no X server behind it: :99, or the next one that is free.
unused_display() {
    local n=99
    while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do
        n=$((n + 1))
    done
    echo ":$n"
}

# Checks a mode's refusal to start without its display: exit 1, one line on stderr that names
# the display and the way out, nothing on stdout, no core file.
expect_refused() {
    local display_text=$1 lines
    ((code == 1)) || fail "exit code $code, expected 1"
    lines=$(wc -l <"$work/case/vennora.err")
    ((lines == 1)) || fail "$lines lines on stderr, expected 1"
    grep -qF -- "$display_text" "$work/case/vennora.err" || fail "the message does not name $display_text"
    grep -q 'X11 desktop' "$work/case/vennora.err" || fail "the message does not say what to do"
    grep -q 'Xvfb' "$work/case/vennora.err" || fail "the message does not mention Xvfb"
    [[ ! -s $work/case/vennora.out ]] || fail "output on stdout"
    [[ -z $(find "$work/case" -maxdepth 1 -name 'core*') ]] || fail "a core file was left"
}

unreachable=$(unused_display)
for arguments in "" "/s" "/c" "/p 123" "/a 123" "--root"; do
    start_case "no DISPLAY: vennora $arguments"
    # shellcheck disable=SC2086 # split into the switch and its window id
    run_vennora -u DISPLAY -- $arguments
    expect_refused "DISPLAY is not set"
    end_case

    start_case "DISPLAY=$unreachable with no server: vennora $arguments"
    # shellcheck disable=SC2086
    run_vennora DISPLAY="$unreachable" -- $arguments
    expect_refused "\"$unreachable\""
    end_case
done

start_case "the display named by -display is the one checked"
run_vennora -u DISPLAY -- /s -display "$unreachable"
expect_refused "\"$unreachable\""
end_case

start_case "--help without a display lists every switch"
run_vennora -u DISPLAY -- --help
((code == 0)) || fail "exit code $code"
[[ ! -s $work/case/vennora.err ]] || fail "output on stderr"
head -1 "$work/case/vennora.out" | grep -q '^Usage: vennora' || fail "no usage line"
for switch in '/s' '/c' '/p <window>' '/a <window>' '--root' '--window-id <id>' '--help' '--version'; do
    grep -qE -- "^  $(printf '%s' "$switch" | sed 's/[][$^.*]/\\&/g')( |\$)" "$work/case/vennora.out" ||
        fail "the switch $switch is not listed"
done
end_case

start_case "--version without a display names the program and its version"
run_vennora -u DISPLAY -- --version
((code == 0)) || fail "exit code $code"
[[ ! -s $work/case/vennora.err ]] || fail "output on stderr"
head -1 "$work/case/vennora.out" | grep -qxE 'vennora [0-9]+\.[0-9]+\.[0-9]+' ||
    fail "not a version line: $(cat "$work/case/vennora.out")"
sed -n 2p "$work/case/vennora.out" | grep -qxE 'vector kernels: (avx512|avx2|scalar)' ||
    fail "no kernel line: $(cat "$work/case/vennora.out")"
if [[ -n ${VENNORA_SOURCE_DIR:-} ]]; then
    version=$(sed -n 's/^project(vennora VERSION \([0-9.]*\) .*/\1/p' "$VENNORA_SOURCE_DIR/CMakeLists.txt")
    head -1 "$work/case/vennora.out" | grep -qx "vennora $version" || fail "not the project's version $version"
fi
end_case

start_case "a platform that needs no X display is not refused"
run_vennora -u DISPLAY QT_QPA_PLATFORM=offscreen -- /a 123
((code == 0)) || fail "exit code $code"
end_case
