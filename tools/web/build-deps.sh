#!/usr/bin/env bash
# Builds the static library the web game links (libjpeg-turbo), and GoogleTest for its tests, for
# WebAssembly, from Debian 12's own sources, into a cached prefix.
#
#   tools/web/build-deps.sh <cache dir>
set -euo pipefail

cache=$(realpath -m "$1")
root=$(cd "$(dirname "$0")/../.." && pwd)
prefix="$cache/wasm"
# shellcheck source=tools/web/env.sh
source "$root/tools/web/env.sh"
# shellcheck source=tools/debian-source.sh
source "$root/tools/debian-source.sh"

# The version Debian 12 ships, as the desktop and Windows builds link.
jpeg=$(fetch_debian_source "$cache" libjpeg-turbo 1:2.1.5-2)
mkdir -p "$prefix"

build() {  # <name> <source dir> <cmake options...>
  build_once "$prefix" "$cache/build" wasm "$1" "$2" emcmake cmake -G "Unix Makefiles" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CROSSCOMPILING_EMULATOR="$web_emulator" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "${@:3}"
}

# No SIMD: WebAssembly has no x86 or Arm vector code to run. No arithmetic coding: the game's
# pictures are Huffman-coded, and the page would download its decoder for nothing.
build libjpeg-turbo-huffman "$jpeg" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF \
  -DWITH_JPEG8=OFF -DWITH_SIMD=OFF -DWITH_ARITH_DEC=OFF -DWITH_ARITH_ENC=OFF
# GoogleTest as Debian ships its source in libgtest-dev, for the headless suites under node.
build googletest /usr/src/googletest -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON
licenses="$prefix/share/licenses"
mkdir -p "$licenses"
cp "$jpeg/LICENSE.md" "$licenses/libjpeg-turbo-LICENSE.md"
cp "$jpeg/README.ijg" "$licenses/libjpeg-turbo-README.ijg"
