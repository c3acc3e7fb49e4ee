#!/bin/bash
# Makes the Windows packages of this checkout into OUTDIR: vennora-<version>-windows-x64.zip and
# the installer vennora-<version>-setup-x64.exe, from a Release cross-build in
# build-package-windows/. The same commit gives the same bytes in any folder: file times from
# SOURCE_DATE_EPOCH (by default the last commit's time), build paths mapped away, no PE link
# times. Prints the two files' names.
# Usage: scripts/package-windows.sh OUTDIR
set -euo pipefail
[[ $# == 1 ]] || {
    echo "usage: $0 OUTDIR" >&2
    exit 2
}
mkdir -p "$1"
out=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."
scripts/deps.sh windows
SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
build="build-package-windows"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DVENNORA_TESTS=OFF -DVENNORA_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target vennora_zip vennora_setup
mapfile -t packages <"$build/dist/win32/packages.txt"
for file in "${packages[@]}"; do
    [[ -n $file ]] || continue
    cp "$file" "$out/"
    echo "$out/$(basename "$file")"
done
