#!/bin/bash
# Checks that the packages are reproducible: the last commit cloned twice, into two folders of
# different names and depths, scripts/package.sh run in each (without the compiler cache, which
# could hand the second build the first one's objects), and every package compared byte for
# byte. The first set is left in build-package/. Fails on any difference, naming the files, and
# leaves the second set in build-package-second/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
commit=$(git rev-parse HEAD)
work=$(mktemp -d /tmp/vennora-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT

clones=("$work/a/vennora" "$work/second-build/deeper/vennora-copy")
for clone in "${clones[@]}"; do
    git clone -q --no-checkout "$root" "$clone"
    git -C "$clone" checkout -q "$commit"
    echo "check-reproducible.sh: packaging $commit in $clone" >&2
    (cd "$clone" && CCACHE_DISABLE=1 scripts/package.sh) >"$clone.log" 2>&1 ||
        { tail -40 "$clone.log" >&2; echo "check-reproducible.sh: package.sh failed in $clone" >&2; exit 1; }
done

first=${clones[0]}/build-package
second=${clones[1]}/build-package
names() { (cd "$1" && find . -type f | sort); }
[[ $(names "$first") == "$(names "$second")" ]] || {
    echo "check-reproducible.sh: the two runs made different files:" >&2
    diff <(names "$first") <(names "$second") >&2
    exit 1
}
[[ -n $(names "$first") ]] || { echo "check-reproducible.sh: no packages were made" >&2; exit 1; }
status=0
while read -r name; do
    if cmp -s "$first/$name" "$second/$name"; then
        echo "identical: ${name#./} ($(sha256sum "$first/$name" | cut -d' ' -f1))"
    else
        echo "DIFFERENT: ${name#./}" >&2
        status=1
    fi
done < <(names "$first")
rm -rf "$root/build-package" "$root/build-package-second"
mv "$first" "$root/build-package"
if ((status)); then
    mv "$second" "$root/build-package-second"
    echo "check-reproducible.sh: the second run's packages are in build-package-second/ (diffoscope shows how they differ)" >&2
fi
exit "$status"
