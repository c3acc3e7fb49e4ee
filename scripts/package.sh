#!/bin/bash
# Builds every package of the program from the checkout this script stands in (its tracked
# files as they are now) into build-package/: the Debian package, checked with lintian, and the
# Windows zip and installer (scripts/package-windows.sh, when there is one). Prints each file
# with its size and SHA-256. The time stamps come from the last commit (SOURCE_DATE_EPOCH) and
# the build paths are mapped away, so the same commit gives the same bytes in any folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/deps.sh package

version=$(sed -n 's/^project(vennora VERSION \([^ )]*\).*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "package.sh: no version on CMakeLists.txt's project() line" >&2; exit 1; }
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export SOURCE_DATE_EPOCH
if [[ -n $(git status --porcelain --untracked-files=no) ]]; then
    echo "package.sh: note: tracked files differ from the last commit; they are packaged as they are" >&2
fi

out=$root/build-package
rm -rf "$out"
mkdir -p "$out"
# The same folder every time, so that the compiler cache serves the next run in this checkout.
work=$out/.work
mkdir "$work"
trap 'rm -rf "$work"' EXIT

# The Debian package, built in a copy of the tracked files (dpkg-buildpackage writes into the
# source folder and its parent), their time stamps those of the commit.
source_dir=$work/vennora-$version
mkdir -p "$source_dir"
git ls-files -z | while IFS= read -r -d '' file; do
    [[ -e $file || -L $file ]] && printf '%s\0' "$file"
done | tar --null --files-from=- --create --mtime="@$SOURCE_DATE_EPOCH" | tar -x -C "$source_dir"
deb_version=$(cd "$source_dir" && dpkg-parsechangelog -S Version)
deb=vennora_${deb_version}_$(dpkg-architecture -q DEB_HOST_ARCH).deb
echo "package.sh: building $deb" >&2
if ! (cd "$source_dir" &&
    DEB_BUILD_OPTIONS="parallel=$(nproc) noddebs" dpkg-buildpackage -b -us -uc) >"$work/deb.log" 2>&1; then
    tail -40 "$work/deb.log" >&2
    echo "package.sh: dpkg-buildpackage failed" >&2
    exit 1
fi
mv "$work/$deb" "$out/"
# No error and no warning; overrides (debian/*.lintian-overrides) carry their reasons.
lintian --fail-on error,warning "$out/$deb" >&2 ||
    { echo "package.sh: lintian does not pass $deb" >&2; exit 1; }

if [[ -x scripts/package-windows.sh ]]; then
    scripts/package-windows.sh "$out"
else
    echo "package.sh: note: no scripts/package-windows.sh in this checkout: no Windows packages" >&2
fi

rm -rf "$work"
trap - EXIT
echo "Packages in $out:"
for file in "$out"/*; do
    [[ -f $file ]] || continue
    printf '  %-40s %10s bytes  sha256 %s\n' "$(basename "$file")" "$(stat -c %s "$file")" \
        "$(sha256sum "$file" | cut -d' ' -f1)"
done
