#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Tavra need, only those missing;
# elsewhere, says which packages to install by hand.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libx11-dev libxcb1-dev libjpeg62-turbo-dev libgtest-dev
  libfreetype-dev                             # draws the text faces at build time, and in a test
  fonts-wine                                  # the Tahoma-compatible font the text is drawn in
  fonttools                                   # pyftsubset: keeps the characters the game shows
  libwayland-dev wayland-protocols libxkbcommon-dev libxcursor-dev  # the native Wayland backend
  xvfb xdotool imagemagick x11-utils          # end-to-end tests in a virtual X server
  x11-xserver-utils                           # xrdb: a HiDPI desktop's Xft.dpi in those tests
  numlockx                                    # Num Lock switched by another program in those tests
  openbox weston                              # a real window manager and Wayland compositor in them
  sway                                        # a compositor drawing title bars itself (xdg-decoration)
  desktop-file-utils appstream lintian        # validating the desktop entry, metainfo and .deb
  valgrind strace                             # instruction counts and opened files in the bench
  clang-format                                # the house format, checked in CI
)

# Debian 12 and the distributions built on it (Ubuntu 22.04 and later) name packages alike.
debian_like=false
if [ -r /etc/os-release ]; then
  # shellcheck disable=SC1091
  . /etc/os-release
  case " ${ID:-} ${ID_LIKE:-} " in *" debian "* | *" ubuntu "*) debian_like=true ;; esac
fi
if ! $debian_like || ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
  cat >&2 <<MESSAGE
tools/install-deps.sh knows only Debian and its derivatives (this is ${PRETTY_NAME:-an unknown system}).
Install these with your distribution's package manager, then run cmake yourself:
  to build:  a C++20 compiler (GCC 11 or Clang 14 and later), CMake 3.18 or later, pkg-config,
             the development files of SDL2 (2.0.18 or later), libX11, libjpeg (or libjpeg-turbo),
             FreeType (build time) and GoogleTest, libwayland-client with wayland-scanner and wayland-protocols,
             xkbcommon and libXcursor, and Wine's fonts (tahoma.ttf and tahomabd.ttf; if CMake
             does not find them, pass -DTAVRA_FONT_DIR=/folder/holding/them)
  to test:   Xvfb, xdotool, ImageMagick, xwininfo and xprop, xrdb, numlockx, openbox, weston, sway,
             desktop-file-utils and appstream (appstreamcli)
  Debian's names, for reference: ${packages[*]}
MESSAGE
  exit 1
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
