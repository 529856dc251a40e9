#!/usr/bin/env bash
# Starts the built game in a private Xvfb and saves a screenshot of its window.
#   tools/screenshot.sh [BUILD_DIR] [OUTPUT.png]
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshot.png}
game="$build/tavra/tavra"
[ -x "$game" ] || { echo "no game at $game: run make first" >&2; exit 1; }

. "$(dirname "$0")/xvfb.sh"
trap 'stop_program "${game_pid:-}"; stop_xvfb' EXIT
start_xvfb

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
