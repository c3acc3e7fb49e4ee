#!/bin/bash
# Installs the Debian packages the project needs, only those that are missing. With the argument
# "windows": those of the Windows build and its tests under Wine instead; with "package": those
# that build the Debian package (debian/control's Build-Depends), check it and install it on a
# clean Debian made with debootstrap.
set -euo pipefail
packages=(
    build-essential cmake g++ clang libclang-rt-14-dev
    qt6-base-dev libx11-dev libxfixes-dev libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libhwy-dev
    xvfb xdotool x11-utils imagemagick fonts-liberation xdg-user-dirs
    xscreensaver libxml2-utils desktop-file-utils groff-base faketime x11-xserver-utils qemu-user
    pkgconf libxcb-dpms0-dev libxcb-shm0-dev libxcb-render0-dev
)
windows_packages=(
    cmake make g++-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest libhwy-dev wine wine64
    xvfb xserver-xephyr xdotool x11-utils imagemagick faketime binutils nsis zip
)
package_packages=(
    git debhelper dpkg-dev fakeroot lintian debootstrap
    cmake g++ libhwy-dev libx11-dev libxcb1-dev libxcb-dpms0-dev libxcb-render0-dev
    libxcb-shm0-dev pkgconf qt6-base-dev zlib1g-dev
    imagemagick
)
case ${1:-} in
    windows) packages=("${windows_packages[@]}") ;;
    package) packages=("${package_packages[@]}") ;;
esac
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}" >&2
    SUDO=""
    [[ $(id -u) -ne 0 ]] && SUDO=sudo
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi
