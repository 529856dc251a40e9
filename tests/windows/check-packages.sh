#!/usr/bin/env bash
# Checks a Windows build's zip and installer without running either: each holds the game,
# its help page, the README and every licence, the game in both is the staged one, and the installer is a
# program of the game's own architecture (so it runs wherever the game runs).
#
#   tests/windows/check-packages.sh <packages dir> <staged dir> <i686|x86_64>
set -euo pipefail

packages=$1
stage=$2
arch=$3
case $arch in
  i686) machine=i386 ;;
  x86_64) machine=i386:x86-64 ;;
  *) echo "unknown arch $arch" >&2; exit 2 ;;
esac
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

zip=$(ls "$packages"/tavra-*-windows-"$arch".zip)
setup=$(ls "$packages"/tavra-*-windows-"$arch"-setup.exe)
base=$(basename "$zip" .zip)
files=(tavra.exe help.html README.txt licenses/THIRD-PARTY.txt licenses/LGPL-2.1.txt
  licenses/fonts-wine-copyright.txt licenses/libjpeg-turbo-LICENSE.md
  licenses/libjpeg-turbo-README.ijg licenses/mingw-w64-copyright.txt)

# 7z lists both kinds; its "slt" form gives one "Path = " line per entry.
paths() { 7z l -slt "$1" | sed -n 's/^Path = //p'; }
zip_paths=$(paths "$zip")
setup_paths=$(paths "$setup")
for f in "${files[@]}"; do
  grep -qx "$base/$f" <<<"$zip_paths" || fail "$(basename "$zip") lacks $base/$f"
  grep -qx "$f" <<<"$setup_paths" || fail "$(basename "$setup") lacks $f"
done
[ $failures -eq 0 ] && pass "zip and installer hold the game, its help page, the README and the licences"

7z e -so "$zip" "$base/tavra.exe" 2>/dev/null | cmp -s - "$stage/tavra.exe" &&
  pass "the zip's tavra.exe is the staged one" || fail "the zip's tavra.exe differs from $stage/tavra.exe"
7z e -so "$setup" tavra.exe 2>/dev/null | cmp -s - "$stage/tavra.exe" &&
  pass "the installer's tavra.exe is the staged one" || fail "the installer's tavra.exe differs from $stage/tavra.exe"
$arch-w64-mingw32-objdump -f "$setup" | grep -q "^architecture: $machine," &&
  pass "the installer is built for $machine" || fail "the installer is not built for $machine"

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
