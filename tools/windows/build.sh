#!/usr/bin/env bash
# Cross-builds the Windows game for i686 and x86_64, with its tests, zips and installers.
#
#   tools/windows/build.sh <native build dir> <windows build dir> [arch...]
#
# The native build dir must hold a built assets/tavra_assetgen: the pictures and sounds are
# generated on this machine, not by a Windows program.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/windows/args.sh
source "$root/tools/windows/args.sh" "$@"
assetgen="$native/assets/tavra_assetgen"
[ -x "$assetgen" ] || { echo "no $assetgen: build the native tree first" >&2; exit 2; }
# The home page is the native build's setting: one setting for every build.
home_page() { sed -n 's/^TAVRA_HOME_PAGE:STRING=//p' "$1/CMakeCache.txt"; }
home=$(home_page "$native")

for arch in "${archs[@]}"; do
  start=$SECONDS
  JOBS=$jobs "$root/tools/windows/build-deps.sh" "$arch" "$out/deps"
  echo "windows $arch: libraries ready in $((SECONDS - start)) s"
  dir="$out/$arch"
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$arch-w64-mingw32.cmake" \
      -DTAVRA_WINDOWS_DEPS="$out/deps/$arch" -DTAVRA_ASSETGEN="$assetgen" \
      -DTAVRA_HOME_PAGE="$home"
  elif [ "$(home_page "$dir")" != "$home" ]; then
    cmake -S "$root" -B "$dir" -DTAVRA_HOME_PAGE="$home" >/dev/null
  fi
  cmake --build "$dir" -j "$jobs"
  cmake --build "$dir" --target windows_packages
  echo "windows $arch: built in $((SECONDS - start)) s"
done
