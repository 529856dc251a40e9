#!/usr/bin/env bash
# Builds the static libraries the Windows game links (libjpeg-turbo, and GoogleTest for its
# tests) for one architecture, from Debian 12's own sources, into a cached prefix.
#
#   tools/windows/build-deps.sh <i686|x86_64> <cache dir>
#
# Sources come from `apt-get source` through a private sources list (the system's lists stay
# untouched), at the versions pinned below; each library is built once per version and arch.
set -euo pipefail

arch=$1
cache=$(realpath -m "$2")
root=$(cd "$(dirname "$0")/../.." && pwd)
toolchain="$root/cmake/toolchain-$arch-w64-mingw32.cmake"
prefix="$cache/$arch"

# The versions Debian 12 ships; the Linux build links the same ones.
jpeg_src=libjpeg-turbo jpeg_version=1:2.1.5-2

[ -f "$toolchain" ] || { echo "no toolchain for $arch" >&2; exit 2; }
mkdir -p "$cache/src" "$prefix"

# shellcheck source=tools/debian-source.sh
source "$root/tools/debian-source.sh"
fetch() { fetch_debian_source "$cache" "$@"; }

build() {  # <name> <source dir> <cmake options...>
  build_once "$prefix" "$cache/build/$arch" "$arch" "$1" "$2" cmake -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF "${@:3}"
}

jpeg=$(fetch "$jpeg_src" "$jpeg_version")

build libjpeg-turbo "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_JPEG8=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
# The licences of what the game links statically travel with it.
licenses="$prefix/share/licenses"
mkdir -p "$licenses"
cp "$jpeg/LICENSE.md" "$licenses/libjpeg-turbo-LICENSE.md"
cp "$jpeg/README.ijg" "$licenses/libjpeg-turbo-README.ijg"
cp /usr/share/doc/mingw-w64-common/copyright "$licenses/mingw-w64-copyright.txt"

# GoogleTest as Debian ships its source in libgtest-dev.
build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=OFF
