#!/usr/bin/env bash
# Drives one Windows build's game from outside under Wine: run-e2e.sh <i686|x86_64> <suite>.
# The Windows build folder comes with the run (TAVRA_WINDOWS_BUILD, set by make windows-test);
# without it, or where this machine cannot run the game, the test reports itself skipped (77).
set -u
arch=$1
suite=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${TAVRA_WINDOWS_BUILD:-}" ]; then
  echo "SKIPPED: no Windows build given; make windows-test runs this with one"
  exit 77
fi
game=$TAVRA_WINDOWS_BUILD/$arch/tavra/tavra.exe
[ -f "$game" ] || { echo "no $game: build it with make windows"; exit 1; }
export TAVRA_WINDOWS_GAME=$game TAVRA_WINE=$root/tools/windows/wine.sh
export TAVRA_WINEPREFIX=${TAVRA_WINEPREFIX:-$TAVRA_WINDOWS_BUILD/wine}
exec "$TAVRA_WINE" --if-runs "$game" "$suite"
