#!/usr/bin/env bash
# Runs the Windows builds' tests: each architecture's suites under Wine, its packages read and
# its installer installed, started and uninstalled, then the games driven from outside by the
# native build's end-to-end suite.
#
#   tools/windows/test.sh <native build dir> <windows build dir> [arch...]
#
# Asks once whether this machine runs 32-bit (i386) programs. Where it does not, Wine's 32-bit
# loader cannot start: every i686 run is reported as skipped with the reason, and what needs no
# i386 execution (the build, the executable's and the packages' checks) still runs.
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
# shellcheck source=tools/windows/args.sh
source "$root/tools/windows/args.sh" "$@"

if "$root/tools/windows/runs-i386.sh"; then TAVRA_I386=yes; else TAVRA_I386=no; fi
export TAVRA_I386
wine="$root/tools/windows/wine.sh"

# shellcheck source=tools/windows/wine-env.sh
source "$root/tools/windows/wine-env.sh" "$out/wine"

for arch in "${archs[@]}"; do
  # One at a time: the window tests share the prefix's desktop, and each suite is quick.
  echo "== $arch: suites under Wine"
  [ "$arch" = i686 ] && [ $TAVRA_I386 = no ] &&
    echo "   (this machine runs no i386 programs: the suites that run i686 code are skipped)"
  ctest --test-dir "$out/$arch" --output-on-failure
done

for arch in "${archs[@]}"; do
  setup=$(ls "$out/$arch"/packages/tavra-*-setup.exe 2>/dev/null | head -1)
  [ -n "$setup" ] || { echo "no installer in $out/$arch/packages" >&2; exit 1; }
  echo "== $arch: installer"
  set +e
  "$wine" --if-runs "$setup" "$root/tests/windows/check-installer.sh" "$setup" \
    "$out/$arch/packaging/windows/$(basename "$setup" -setup.exe)/tavra.exe"
  status=$?
  set -e
  [ $status -eq 0 ] || [ $status -eq 77 ] || exit $status
done

# The games driven from outside, as a player would: the suite lives in the native build, and
# is told with this run which Windows build to drive.
echo "== end-to-end under Wine: ${archs[*]}"
cmake --build "$native" -j "$jobs" --target windows_e2e_test
tests=$(IFS='|'; echo "${archs[*]}")
TAVRA_WINDOWS_BUILD=$out TAVRA_WINEPREFIX=$WINEPREFIX \
  ctest --test-dir "$native" -L windows -R "^windows_e2e_($tests)\$" --output-on-failure --no-tests=error
