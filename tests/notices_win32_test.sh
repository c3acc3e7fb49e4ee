#!/bin/bash
# Checks that the third-party notices shipped with vennora.scr name every Debian package whose
# code or headers went into it: the libraries and start-up objects its link took (from the
# linker's map) and the headers its objects were compiled from (from the compiler's dependency
# files of the program's own targets), each traced to its package by dpkg.
# Usage: notices_win32_test.sh NOTICES LINK_MAP BUILD_DIR SOURCE_DIR
set -euo pipefail
notices=$1 map=$2 build=$3
source_dir=$(realpath -m "$4")
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[[ -s $map ]] || fail "no link map at $map"

mapfile -t depfiles < <(find "$build" -path '*/CMakeFiles/vennora_*.dir/*' -name '*.obj.d')
((${#depfiles[@]} > 10)) || fail "only ${#depfiles[@]} dependency files under $build"
# Absolute paths only, and none of the program's own (in the source or the build folder): the
# compiler names them relative to the build folder or absolutely, as it was given them.
mapfile -t paths < <({
    sed -e 's/\\$//' "${depfiles[@]}" | tr ' ' '\n' | grep '^/'
    grep -oE '^(LOAD )?/[^ ()]+\.(a|o)' "$map" | sed 's/^LOAD //'
} | xargs -r realpath -m | grep -v -e "^$source_dir/" -e "^$(realpath -m "$build")/" | sort -u)
((${#paths[@]} > 0)) || fail "no library or header of the system found"

owners=$(dpkg -S "${paths[@]}" 2>&1) || fail "files of no package: $(grep -v ': /' <<<"$owners")"
mapfile -t packages < <(cut -d: -f1 <<<"$owners" | tr ',' '\n' | sed 's/^ *//' |
    sort -u)
# The words of the lines that name the packages.
named=$(grep -E '^ *Debian packages?: ' "$notices" | tr -s ' ,:()' '\n')
for package in "${packages[@]}"; do
    grep -qxF "$package" <<<"$named" ||
        fail "the notices name no \"$package\" ($(grep -c ": .*" <<<"$(grep "^$package" <<<"$owners")") files)"
done
echo "the notices name every package that vennora.scr holds code or headers of: ${packages[*]}"
