#!/usr/bin/env bash
# Starts the built game in a private Xvfb and saves a screenshot of its window.
#   tools/screenshot.sh [BUILD_DIR] [OUTPUT.png]
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshot.png}
game="$build/tavra/tavra"
[ -x "$game" ] || { echo "no game at $game: run make first" >&2; exit 1; }

display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "${game_pid:-}" "$xvfb" 2>/dev/null || true' EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

SDL_AUDIODRIVER=dummy "$game" &
game_pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name '^Tavra$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  sleep 0.1
done
[ -n "$window" ] || { echo "the game's window did not appear" >&2; exit 1; }
sleep 0.5
mkdir -p "$(dirname "$out")"
import -window "$window" "$out"
echo "saved $out"
