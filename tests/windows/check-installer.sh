#!/usr/bin/env bash
# Installs the Windows game silently under Wine, checks what the installer put in place,
# starts the installed game in a private X server and closes it with its Close button, then
# uninstalls it and checks that nothing is left.
#
#   tests/windows/check-installer.sh <setup.exe> <installed tavra.exe to compare with>
#
# Expects WINEPREFIX set to a prefix made with wineboot (tools/windows/wine-env.sh does).
set -euo pipefail

setup=$(realpath "$1")
expected_exe=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:?a Wine prefix is needed}"
# The loader that fits each program (the installer, the game, the uninstaller).
wine() { "$here/../../tools/windows/wine.sh" "$@"; }

local_appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local"
instdir="$local_appdata/Programs/Tavra"
shortcut="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Tavra.lnk"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tavra'
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }

# Every Wine program here shares one desktop, bound to the X server of the first one: the
# prefix's server must be idle before the private X server starts, and end before it does.
. "$here/../../tools/xvfb.sh"
game=""
trap 'stop_program "$game"; wineserver -k 2>/dev/null || true; stop_xvfb' EXIT
wineserver -w
start_xvfb
if ! grep -qs '"Managed"="N"' "$WINEPREFIX/user.reg"; then
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
fi

# Install: per user, so no rights are asked for and the files land under the user's profile.
rm -rf "$instdir"
wine "$setup" /S
for f in tavra.exe help.html README.txt Uninstall.exe licenses/LGPL-2.1.txt licenses/THIRD-PARTY.txt; do
  [ -f "$instdir/$f" ] || fail "installer did not put $f in place"
done
cmp -s "$instdir/tavra.exe" "$expected_exe" && pass "installed tavra.exe is the packaged one" ||
  fail "installed tavra.exe differs from $expected_exe"
[ -f "$shortcut" ] && pass "Start-menu shortcut" || fail "no Start-menu shortcut at $shortcut"
wine reg query "$key" /v UninstallString 2>/dev/null | grep -q 'Uninstall.exe' &&
  pass "listed in the user's installed programs" || fail "no uninstall entry under $key"

# Start the installed game, wait for its window, press Close: it must end with status 0.
wine "$instdir/tavra.exe" 2>"$WINEPREFIX/installed-game.err" &
game=$!
window=""
for _ in $(seq 300); do
  window=$(xdotool search --onlyvisible --name '^Tavra$' 2>/dev/null | head -1) && [ -n "$window" ] && break
  kill -0 "$game" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  fail "the installed game showed no window: $(cat "$WINEPREFIX/installed-game.err")"
else
  pass "the installed game showed its window"
  # Wine draws the frame itself here (no window manager): the client area is centred
  # horizontally and sits on the bottom border.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  border=$(((WIDTH - 761) / 2))
  top=$((HEIGHT - 562 - border))
  sleep 0.5
  xdotool mousemove --window "$window" $((border + 632 + 58)) $((top + 508 + 20)) click 1
  status=""
  for _ in $(seq 100); do
    kill -0 "$game" 2>/dev/null || { set +e; wait "$game"; status=$?; set -e; game=""; break; }
    sleep 0.1
  done
  [ "$status" = 0 ] && pass "Close ended the installed game with status 0" ||
    fail "the installed game did not end with status 0 after Close (status '${status:-still running}')"
fi
stop_program "$game"
game=""

# Uninstall: the uninstaller runs from a copy of itself, so wait for the folder to go.
wine "$instdir/Uninstall.exe" /S
for _ in $(seq 300); do
  [ -e "$instdir" ] || break
  sleep 0.1
done
[ -e "$instdir" ] && fail "uninstall left $instdir: $(ls -R "$instdir" | tr '\n' ' ')" || pass "uninstall removed the program folder"
[ -e "$shortcut" ] && fail "uninstall left the shortcut" || pass "uninstall removed the shortcut"
wine reg query "$key" >/dev/null 2>&1 && fail "uninstall left $key" || pass "uninstall removed the uninstall entry"

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
