#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tavra need, only those missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libjpeg62-turbo-dev libfreetype-dev libgtest-dev
  fonts-wine                                  # the embedded Tahoma-compatible font
  xvfb xdotool imagemagick x11-utils          # end-to-end tests in a virtual X server
  desktop-file-utils appstream                # validating the desktop entry and metainfo
  valgrind strace                             # instruction counts and opened files in the bench
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
