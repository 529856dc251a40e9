#!/usr/bin/env bash
# Runs the headless suites built for wasm under node, then the browser suite (tests/web) against
# the built site in headless Chromium and Firefox.
#
#   tools/web/test.sh <native build dir> <web build dir> [--bench]
#
# --bench prints the page's figures beside a minimal emscripten page instead.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
native=$(realpath "$1")
web=$(realpath "$2")
shift 2
suite="$root/tests/web"
# The pinned driver; the browsers are Debian's, so puppeteer downloads none.
stamp="$suite/node_modules/.package-lock.json"
if [ ! -e "$stamp" ] || [ "$suite/package-lock.json" -nt "$stamp" ]; then
  (cd "$suite" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
# shellcheck source=tools/web/env.sh
source "$root/tools/web/env.sh"
if [ $# -eq 0 ]; then
  # The headless GoogleTest suites, built for wasm and run under node.
  cmake --build "$web" -j "${JOBS:-$(nproc)}"
  ctest --test-dir "$web" --output-on-failure -j "${JOBS:-$(nproc)}"
fi
if [ "${1:-}" = --bench ]; then
  mkdir -p "$web/minimal"
  emcc -O2 -sENVIRONMENT=web "$suite/minimal.c" -o "$web/minimal/minimal.js"
  cp "$suite/minimal.html" "$web/minimal/index.html"
fi
exec node "$suite/run.mjs" --site "$web/site" --helper "$native/tests/web/tavra_web_helper" \
  --assets "$native/assets/generated" --page "$root/platform/web" --work "$web/test" "$@"
