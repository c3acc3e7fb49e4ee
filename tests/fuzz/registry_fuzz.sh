#!/bin/bash
# Fuzzes the registry export reader for a bounded time: builds the libFuzzer target with clang
# and the sanitizers into the directory given as $1, seeds a corpus of small UTF-8 and UTF-16LE
# exports, and fails on any crash, round-trip difference or sanitizer report.
set -euo pipefail
out=${1:?usage: registry_fuzz.sh <output dir>}
src=${VENNORA_SOURCE_DIR:-$(cd "$(dirname "$0")/../.." && pwd)}
mkdir -p "$out"
out=$(cd "$out" && pwd)

binary=$out/registry_fuzz
clang++ -std=c++20 -O1 -g -Wall -Wextra -fsanitize=fuzzer,address,undefined \
    -fno-sanitize-recover=all -fno-omit-frame-pointer -I"$src" \
    "$src/platform/registry_file_posix.cpp" "$src/tests/fuzz/registry_fuzz.cpp" -o "$binary"

corpus=$out/registry_corpus
mkdir -p "$corpus"
seed() { printf '%b' "$2" >"$corpus/seed_$1"; }
seed utf8 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Dorivir_Vennora]\n"Speed"=dword:0000000a\n"Path_Wall"="C:\\\\Windows"\n\n'
seed types 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Test]\r\n@="default \\"quoted\\""\r\n"Bin"=hex:00,01,ff\r\n"Exp"=hex(2):25,00,41,00,00,00\r\n"Multi"=hex(7):61,00,00,62,00,00,00\r\n"Q"=hex(b):01,02,03,04,05,06,07,08\r\n"Odd"=hex(100):\\\r\n  ab,cd\r\n; comment\r\n"Gone"=-\r\n[-HKEY_CURRENT_USER\\Software\\Old]\r\n\r\n'
seed regedit4 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"ScreenSaveUsePassword"="1"\n\n'
seed damaged 'Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\A]\n"x"=hex:01,0\ngarbage\n"y"=dword:1'
# The registry editor's own exports are UTF-16LE with a byte-order mark and CRLF.
for name in utf8 types; do
    { printf '\xff\xfe'; iconv -f UTF-8 -t UTF-16LE "$corpus/seed_$name"; } >"$corpus/seed_${name}_utf16"
done
cp "$src/tests/fixtures/registry/editor_export.reg" "$corpus/seed_editor_export"
seed nonascii 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Gr\xc3\xbc\xc3\x9fe]\n"Path_Wall"="/home/\xd0\x98\xff"\n"E"=hex(2):c3,a4,00\n'

dictionary=$out/registry.dict
cat >"$dictionary" <<'DICT'
"Windows Registry Editor Version 5.00"
"REGEDIT4"
"[HKEY_CURRENT_USER\\"
"[-"
"\"=-"
"=dword:"
"=hex:"
"=hex(2):"
"=hex(7):"
"=hex(b):"
",\\\x0a  "
"\x0d\x0a"
"\xff\xfe"
"\\\\"
"\\\""
"@="
DICT

log=$out/registry_fuzz.log
status=0
(cd "$out" && "$binary" -max_total_time=45 -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
    -dict="$dictionary" -artifact_prefix="$out/registry_" -print_final_stats=1 "$corpus") \
    >"$log" 2>&1 || status=$?
tail -n 20 "$log"
if ((status != 0)) || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log"; then
    echo "registry fuzzing found a fault (exit $status); see $log" >&2
    exit 1
fi
echo "registry fuzzing: no fault"
