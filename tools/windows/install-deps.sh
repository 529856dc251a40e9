#!/usr/bin/env bash
# Installs what the Windows cross build and its tests under Wine need, only what is missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config libgtest-dev fonts-wine   # the native asset generator, GoogleTest's source
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix        # cross compilers, posix threads (std::thread)
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64          # windres, objdump for PE files
  dpkg-dev                                                   # apt-get source unpacks with dpkg-source
  nasm                                                       # libjpeg-turbo's SIMD decoder
  nsis zip icoutils p7zip-full                               # installers, zips, wrestool, 7z lists both
  wine wine64 wine32:i386                                    # runs both builds' tests
  xvfb xdotool imagemagick x11-utils                         # drives the game under Wine from outside
)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"

# wine32 is an i386 package: the architecture must be known before the lists are read.
new_arch=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $sudo dpkg --add-architecture i386
  new_arch=1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ $new_arch -eq 0 ] && exit 0

export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
