#!/usr/bin/env bash
# Runs the Windows builds' tests: each architecture's suites under Wine and the check of its
# executable, its installer installed, started and uninstalled, then the games driven from
# outside by the native build's end-to-end suite.
#
#   tools/windows/test.sh <native build dir> <windows build dir> [arch...]
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/windows/args.sh
source "$root/tools/windows/args.sh" "$@"

# shellcheck source=tools/windows/wine-env.sh
source "$root/tools/windows/wine-env.sh" "$out/wine"

for arch in "${archs[@]}"; do
  # One at a time: the window tests share the prefix's desktop, and each suite is quick.
  echo "== $arch: suites under Wine"
  ctest --test-dir "$out/$arch" --output-on-failure
done

for arch in "${archs[@]}"; do
  setup=$(ls "$out/$arch"/packages/tavra-*-setup.exe 2>/dev/null | head -1)
  [ -n "$setup" ] || { echo "no installer in $out/$arch/packages" >&2; exit 1; }
  echo "== $arch: installer"
  "$root/tests/windows/check-installer.sh" "$setup" \
    "$out/$arch/packaging/windows/$(basename "$setup" -setup.exe)/tavra.exe"
done

# The games driven from outside, as a player would: the suite lives in the native build.
games=()
for arch in "${archs[@]}"; do games+=("$out/$arch/tavra/tavra.exe"); done
echo "== end-to-end under Wine: ${games[*]}"
cmake "$native" -DTAVRA_WINDOWS_GAMES="$(IFS=';'; echo "${games[*]}")" -DTAVRA_WINEPREFIX="$WINEPREFIX" >/dev/null
cmake --build "$native" -j "$jobs"
ctest --test-dir "$native" -L windows --output-on-failure --no-tests=error
