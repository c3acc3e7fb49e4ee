#!/bin/bash
# The saver under the real XScreenSaver daemon: a user whose ~/.xscreensaver lists
# "vennora --root" gets the figure drawn and animating over the screen when the daemon blanks
# it, and no vennora process is left once the daemon unblanks; `vennora --xscreensaver-add`
# makes a new user's ~/.xscreensaver from XScreenSaver's defaults with Vennora in the list, which
# the running daemon then starts. The daemon runs no saver for root, so as root the test runs it
# as the unprivileged user nobody.
set -euo pipefail

: "${VENNORA:?}" "${VENNORA_SOURCE_DIR:?}"
saver_uid=65534

for tool in xscreensaver xscreensaver-command Xvfb import; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (scripts/deps.sh)" >&2; exit 1; }
done

source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
chmod 755 "$work"
mkdir -p "$work/bin"
home=""
daemon_pid=""

show_logs() { show_file "$work/daemon.log" log 40; }

# Processes of the daemon's session: every one has our private HOME in its environment.
session_pids() {
    local dir
    for dir in /proc/[0-9]*; do
        [[ -z $1 || $(cat "$dir/comm" 2>/dev/null) == "$1" ]] || continue
        { tr '\0' '\n' <"$dir/environ"; } 2>/dev/null | grep -qxF "HOME=$home" && echo "${dir#/proc/}"
    done
    return 0
}

stop_session() {
    local pid
    [[ -n $home ]] || return 0
    for pid in $daemon_pid $(session_pids ""); do
        kill "$pid" 2>/dev/null || true
    done
}
cleanup_hooks+=(stop_session)

# Runs a command as the saver's user (as ourselves when we are not root), in its session.
if (($(id -u) == 0)); then
    as_user=(setpriv --reuid="$saver_uid" --regid="$saver_uid" --clear-groups)
else
    as_user=()
fi
in_session() {
    env -i DISPLAY="$DISPLAY" HOME="$home" PATH="$work/bin:/usr/bin:/bin" \
        XDG_RUNTIME_DIR="$home/runtime" \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0" \
        "${as_user[@]}" "$@"
}

# The program where the user can run it: the build itself when reachable, else a copy.
cp "$VENNORA_SOURCE_DIR/tests/lsan.supp" "$work/lsan.supp"
chmod 644 "$work/lsan.supp"
if ((${#as_user[@]})) && ! "${as_user[@]}" test -x "$VENNORA"; then
    cp "$VENNORA" "$work/bin/vennora"
    chmod 755 "$work/bin/vennora"
else
    ln -s "$VENNORA" "$work/bin/vennora"
fi

start_case "XScreenSaver blanks with vennora and unblanks without a process left" 640x480
home=$HOME
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
cat >"$home/.xscreensaver" <<'CONFIG'
timeout:	1:00:00
cycle:		0
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
mode:		one
selected:	0
programs:	\
  "Vennora"  vennora --root \n\
CONFIG
((${#as_user[@]})) && chown -R "$saver_uid:$saver_uid" "$home"

in_session xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
daemon_pid=$!
wait_for in_session xscreensaver-command -version >/dev/null 2>&1 || fail "the daemon did not start"

in_session xscreensaver-command -activate >/dev/null 2>&1 || fail "-activate refused"
saver_started() { [[ -n $(session_pids vennora) ]]; }
wait_for saver_started || fail "the daemon did not start vennora"
saver_pid=$(session_pids vennora | head -1)
tr '\0' '\n' <"/proc/$saver_pid/environ" | grep -q '^XSCREENSAVER_WINDOW=0x' ||
    fail "vennora was started without XSCREENSAVER_WINDOW"
tr '\0' ' ' <"/proc/$saver_pid/cmdline" | grep -q -- '--root' || fail "vennora was started without --root"

wait_for area_not_black 640x480+0+0 "$work/a.png" || fail "the screen stays black"
picture_changes 640x480+0+0 1000 || fail "the figure does not animate"
# The figure is stretched over the daemon's whole window: every quarter of the screen shows some.
for quarter in 320x240+0+0 320x240+320+0 320x240+0+240 320x240+320+240; do
    (($(brightest "$work/second.png" "$quarter") > 0)) ||
        fail "the quarter $quarter of the screen is black"
done
[[ -f $home/.config/Dorivir_Vennora/registry.reg ]] ||
    fail "the settings were not read from (nor first written to) the user's registry file"

in_session xscreensaver-command -deactivate >/dev/null 2>&1 || fail "-deactivate refused"
saver_gone() { [[ -z $(session_pids vennora) ]]; }
wait_for saver_gone || fail "vennora still runs after -deactivate: $(session_pids vennora)"

in_session xscreensaver-command -exit >/dev/null 2>&1 || true
wait_for ended "$daemon_pid" || fail "the daemon did not exit"
wait "$daemon_pid" 2>/dev/null || true
daemon_pid=""
if grep -E 'Sanitizer|runtime error:' "$work/daemon.log" >/dev/null; then
    fail "sanitizer report from vennora"
fi
end_case

# The list of programs of a resource file (the resource named `key`), one entry a line, blanks
# squeezed: read apart from the program's own reading of it.
program_entries() {
    awk -v key="$2" '
        index($0, key ":") == 1 { on = 1; sub(/^[^:]*:/, "") }
        on {
            more = /\\$/
            sub(/\\$/, ""); sub(/\\n[ \t]*$/, "")
            gsub(/[ \t]+/, " "); sub(/^ /, ""); sub(/ $/, "")
            if ($0 != "") print
            if (!more) on = 0
        }' "$1"
}

start_case "--xscreensaver-add makes the list from the defaults; the running daemon starts Vennora" 640x480
defaults=/etc/X11/app-defaults/XScreenSaver
home=$HOME
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
((${#as_user[@]})) && chown -R "$saver_uid:$saver_uid" "$home"
in_session xscreensaver -no-splash -verbose >"$work/daemon.log" 2>&1 &
daemon_pid=$!
wait_for in_session xscreensaver-command -version >/dev/null 2>&1 || fail "the daemon did not start"
[[ ! -e $home/.xscreensaver ]] || fail "the daemon made ~/.xscreensaver itself"

in_session vennora --xscreensaver-add >"$work/add.out" 2>&1 ||
    { cat "$work/add.out" >&2; fail "--xscreensaver-add failed"; }
grep -qF "Made $home/.xscreensaver from XScreenSaver's defaults" "$work/add.out" ||
    fail "--xscreensaver-add does not say that it made the file: $(cat "$work/add.out")"
# Every setting of the defaults is there as the user file writes it, and the list is the
# defaults' list with Vennora at its end.
while IFS= read -r line; do
    grep -qxF -- "${line#\*}" "$home/.xscreensaver" || fail "the defaults' '$line' is missing"
done < <(grep -E '^\*[A-Za-z]+:.*[^\\]$' "$defaults")
expected=$( (program_entries "$defaults" '*programs' && echo '"Vennora" vennora --root'))
[[ $(program_entries "$home/.xscreensaver" programs) == "$expected" ]] ||
    fail "the list is not the defaults' with Vennora at its end:
$(diff <(echo "$expected") <(program_entries "$home/.xscreensaver" programs))"

before=$(stat -c '%i %Y %s' "$home/.xscreensaver")
in_session vennora --xscreensaver-add >"$work/add.out" 2>&1 || fail "a second --xscreensaver-add failed"
grep -q "already lists Vennora" "$work/add.out" || fail "the second run says: $(cat "$work/add.out")"
[[ $(stat -c '%i %Y %s' "$home/.xscreensaver") == "$before" ]] || fail "the second run wrote the file"

# The daemon's own list: its last program (counted from 1) is Vennora.
count=$(program_entries "$home/.xscreensaver" programs | wc -l)
in_session xscreensaver-command -select "$count" >/dev/null 2>&1 || fail "-select $count refused"
wait_for saver_started || fail "the daemon did not start vennora as program $count"
grep -q 'forked "vennora --root"' "$work/daemon.log" ||
    fail "the daemon's log does not show vennora --root started"
in_session xscreensaver-command -deactivate >/dev/null 2>&1 || fail "-deactivate refused"
wait_for saver_gone || fail "vennora still runs after -deactivate: $(session_pids vennora)"
in_session xscreensaver-command -exit >/dev/null 2>&1 || true
wait_for ended "$daemon_pid" || fail "the daemon did not exit"
wait "$daemon_pid" 2>/dev/null || true
daemon_pid=""
end_case
