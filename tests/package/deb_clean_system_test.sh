#!/bin/bash
# The Debian package on a clean Debian 12: a minimal system made with debootstrap from the
# mirror this machine's apt uses, the package installed there with apt (which may pull in only
# what the package declares), the program run there (--version, --render), and the package
# purged again without leaving a file behind.
# Usage: deb_clean_system_test.sh DEB. Needs root (or sudo) for debootstrap and chroot. The made
# system is kept as a tar file in ${VENNORA_CACHE_DIR:-~/.cache/vennora} for a week.
set -euo pipefail

deb=$(realpath "${1:?usage: deb_clean_system_test.sh DEB}")
if (($(id -u) != 0)); then
    exec sudo --preserve-env=VENNORA_CACHE_DIR,XDG_CACHE_HOME "$0" "$@"
fi
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
version=$(sed -n 's/^project(vennora VERSION \([^ )]*\).*/\1/p' "$source_dir/CMakeLists.txt")
suite=bookworm

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for tool in debootstrap chroot dpkg-deb identify compare; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/deps.sh package)"
done

work=$(mktemp -d /tmp/vennora-deb-test.XXXXXX)
root=$work/root
cleanup() {
    mountpoint -q "$root/proc" 2>/dev/null && umount "$root/proc"
    rm -rf "$work"
}
trap cleanup EXIT

# The first mirror that apt's sources give for the suite's main component: one-line entries in
# sources.list files, or deb822 paragraphs in .sources files.
apt_mirror() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $file ]] || continue
        awk -v suite="$suite" '$1 == "deb" {
            sub(/^deb +(\[[^]]*\] +)?/, "")
            if ($2 == suite && / main( |$)/) { print $1; exit }
        }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f $file ]] || continue
        awk -v suite="$suite" -v RS= '
            /(^|\n)Types:[^\n]*[ \t]deb([ \t]|\n|$)/ && /(^|\n)Suites:[^\n]*[ \t]/ {
                types = uris = suites = comps = ""
                n = split($0, lines, "\n")
                for (i = 1; i <= n; i++) {
                    if (lines[i] ~ /^URIs:/) uris = lines[i]
                    if (lines[i] ~ /^Suites:/) suites = lines[i] " "
                    if (lines[i] ~ /^Components:/) comps = lines[i] " "
                }
                if (suites ~ "[ \t]" suite "[ \t]" && comps ~ /[ \t]main[ \t]/) {
                    split(uris, u, /[ \t]+/); print u[2]; exit
                }
            }' "$file"
    done
}
mirror=$(apt_mirror | head -1)
[[ -n $mirror ]] || fail "apt's sources name no mirror for $suite main"

# The clean system: made once with debootstrap and kept as a tar file, made anew after a week
# or for another mirror.
cache=${VENNORA_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/vennora}
mkdir -p "$cache"
image=$cache/$suite-minbase-$(echo "$mirror" | sha256sum | cut -c1-12).tar.gz
if [[ ! -f $image ]] || [[ -n $(find "$image" -mtime +7) ]]; then
    echo "making a minimal $suite with debootstrap from $mirror" >&2
    mkdir "$work/fresh"
    debootstrap --variant=minbase "$suite" "$work/fresh" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        { tail -20 "$work/debootstrap.log" >&2; fail "debootstrap failed"; }
    rm -f "$work/fresh/var/cache/apt/archives/"*.deb
    tar -C "$work/fresh" --numeric-owner -czf "$image.new" . && mv "$image.new" "$image"
    rm -rf "$work/fresh"
fi
mkdir "$root"
tar -C "$root" --numeric-owner -xzf "$image"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive "$@"; }

# Every file of the system but apt's and dpkg's own records, caches and logs.
system_files() {
    (cd "$root" && find . -xdev \( -path ./proc -o -path ./tmp -o -path ./var/cache \
        -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log -o -path ./root \
        -o -path ./etc/resolv.conf \) -prune -o -print | sort)
}
installed_packages() { in_root dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' | awk '$1 == "ii" {print $2}' | sort; }

in_root apt-get update -qq >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; fail "apt-get update failed"; }
system_files >"$work/files.before"
installed_packages >"$work/packages.before"

# The package declares its dependencies from the libraries it links and suggests XScreenSaver.
depends=$(dpkg-deb -f "$deb" Depends)
[[ $depends == *libc6* && $depends == *libqt6widgets6* && $depends != *'${'* ]] ||
    fail "Depends does not come from the linked libraries: $depends"
[[ $(dpkg-deb -f "$deb" Suggests) == xscreensaver ]] || fail "Suggests is not xscreensaver"

start=$SECONDS
cp "$deb" "$root/tmp/"
in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1 ||
    { tail -30 "$work/install.log" >&2; fail "apt-get install of the package failed"; }
echo "installed with its dependencies in $((SECONDS - start)) s" >&2
installed_packages >"$work/packages.after"
grep -qx vennora "$work/packages.after" || fail "vennora is not installed"
grep -qx xscreensaver "$work/packages.after" && fail "apt installed xscreensaver, which is only suggested"
# What apt added is the package and what its Depends lead to, and nothing else.
in_root apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
    --no-replaces --no-enhances vennora | awk '/^[a-z0-9]/ {print $1}' | sort -u >"$work/closure"
extra=$(comm -13 "$work/packages.before" "$work/packages.after" | comm -23 - "$work/closure")
[[ -z $extra ]] || fail "apt installed what vennora does not depend on: $extra"

# The program runs on the clean system: its version, and a still rendered without a display,
# the same picture as the package's program renders on this machine.
[[ $(in_root vennora --version | head -1) == "vennora $version" ]] ||
    fail "vennora --version says '$(in_root vennora --version 2>&1)', not 'vennora $version'"
mkdir -p "$root/tmp/home"
render=(--render /tmp/still.png --seed 1234 --pattern 3 --width 320 --height 240)
in_root env HOME=/tmp/home vennora "${render[@]}" >"$work/render.log" 2>&1 ||
    { cat "$work/render.log" >&2; fail "vennora --render failed"; }
still=$root/tmp/still.png
[[ $(identify -format '%m %w %h' "$still") == "PNG 320 240" ]] || fail "the still is not a 320 x 240 PNG"
(($(convert "$still" -format '%k' info:) > 100)) || fail "the still has hardly any colours"
dpkg-deb -x "$deb" "$work/unpacked"
mkdir -p "$work/home"
(cd "$work" && HOME=$work/home XDG_CONFIG_HOME=$work/home/.config \
    unpacked/usr/bin/vennora --render "$work/here.png" "${render[@]:2}") ||
    fail "the package's program does not render on this machine"
[[ $(compare -metric AE "$still" "$work/here.png" null: 2>&1) == 0 ]] ||
    fail "the still made on the clean system differs from the one made here"

# Purged, the package leaves none of its files; with the dependencies it brought also gone,
# the system's files are those it had before.
in_root apt-get purge -y -q vennora >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "purge failed"; }
while read -r path; do
    path=${path#.}
    [[ -z $path || -d $root$path ]] && continue
    [[ -e $root$path || -L $root$path ]] && fail "$path is left after the purge"
done < <(dpkg-deb -c "$deb" | awk '{print $6}')
left=$(system_files | comm -13 "$work/files.before" - | grep -i vennora || true)
[[ -z $left ]] || fail "the purge leaves: $left"
in_root apt-get autoremove --purge -y -q >"$work/autoremove.log" 2>&1 || fail "autoremove failed"
changed=$(system_files | diff "$work/files.before" - || true)
[[ -z $changed ]] || fail "the system's files differ from before the install: $changed"
echo "ok [vennora $version installed, run and purged on a clean $suite]"
