#!/usr/bin/env bash
# Builds the browser game with Debian's emscripten into a static site: <web build dir>/site/.
#
#   tools/web/build.sh <native build dir> <web build dir>
#
# The native build dir must hold a built assets/tavra_assetgen: the pictures and sounds are made
# on this machine, as for the Windows build. Its TAVRA_HOME_PAGE is the site's too.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(realpath "$1")
out=$(realpath -m "$2")
jobs=${JOBS:-$(nproc)}
assetgen="$native/assets/tavra_assetgen"
[ -x "$assetgen" ] || { echo "no $assetgen: build the native tree first" >&2; exit 2; }
# shellcheck source=tools/web/env.sh
source "$root/tools/web/env.sh"

start=$SECONDS
JOBS=$jobs "$root/tools/web/build-deps.sh" "$out/deps"
echo "web: libraries ready in $((SECONDS - start)) s"
emcmake cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$web_emulator" \
  -DCMAKE_FIND_ROOT_PATH="$out/deps/wasm" -DCMAKE_PREFIX_PATH="$out/deps/wasm" \
  -DTAVRA_ASSETGEN="$assetgen" -DBUILD_TESTING=ON \
  -DTAVRA_HOME_PAGE="$(sed -n 's/^TAVRA_HOME_PAGE:STRING=//p' "$native/CMakeCache.txt")" \
  > "$out/configure.log" || { cat "$out/configure.log" >&2; exit 1; }
# The game only; tools/web/test.sh builds the test suites.
cmake --build "$out" -j "$jobs" --target tavra
echo "web: built in $((SECONDS - start)) s: $out/site"
