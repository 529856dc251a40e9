#!/usr/bin/env bash
# The game on a Wayland-only desktop (weston on its X11 backend, pixman, in a private Xvfb): its
# native backend (weston leaves the title bar to the game, which draws its own) beside the X11 path
# and beside SDL's Wayland driver, in one run. Start-up to the first frame and peak memory (ended
# at that frame by the preload), instructions to it (callgrind), the libraries the native path
# loads that the X11 path does not, and the native backend's wake-ups while idle.
# Usage: bench/wayland.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: bench/wayland.sh BUILD_DIR}
runs=${WAYLAND_RUNS:-11}
here=$(cd "$(dirname "$0")" && pwd)
game="$build/tavra/tavra"
preload="$build/bench/libfirst_frame_exit.so"
runner="$build/bench/run_to_first_frame"

echo "== A Wayland-only desktop: weston (pixman) in Xvfb, $runs runs each, taking turns"
command -v weston >/dev/null || { echo "  weston is not installed"; exit 0; }

work=$(mktemp -d)
. "$here/../tools/xvfb.sh"
weston_pid=""
game_pid=""
cleanup() {
  stop_program "$game_pid"
  stop_program "$weston_pid"
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT
XVFB_SCREEN=1024x768x24 start_xvfb || exit 1
mkdir -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"
weston --backend=x11-backend.so --width=820 --height=680 --socket=tavra-bench --idle-time=0 \
  --use-pixman >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/tavra-bench" ] && break; sleep 0.1; done
sleep 2  # its shell draws the desktop first

# The paths, each as `env` arguments: X11 through SDL on the same server; the native backend with
# the game's own title bar; SDL's driver.
paths=(x11 native sdl)
declare -A label=([x11]="X11 (SDL)" [native]="native, the game's title bar" \
  [sdl]="SDL's Wayland driver")
declare -A setting=(
  [x11]="-u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11"
  [native]="-u DISPLAY -u SDL_VIDEODRIVER WAYLAND_DISPLAY=tavra-bench"
  [sdl]="-u DISPLAY SDL_VIDEODRIVER=wayland WAYLAND_DISPLAY=tavra-bench")
run() { # path, then the command
  local path=$1
  shift
  # shellcheck disable=SC2086
  env ${setting[$path]} SDL_AUDIODRIVER=dummy "$@" 2>/dev/null
}

for path in "${paths[@]}"; do run "$path" "$runner" "$preload" "$game" >/dev/null || true; done
for path in "${paths[@]}"; do : >"$work/$path"; done
for _ in $(seq "$runs"); do
  for path in "${paths[@]}"; do run "$path" "$runner" "$preload" "$game" >>"$work/$path"; done
done
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A kib instructions
for path in "${paths[@]}"; do
  kib[$path]=$(cut -d' ' -f2 "$work/$path" | median)
  ms=$(cut -d' ' -f1 "$work/$path" | median)
  instructions[$path]=0
  if command -v valgrind >/dev/null; then
    run "$path" env LD_PRELOAD="$preload" valgrind --tool=callgrind --log-file="$work/vg" \
      --callgrind-out-file="$work/cg" "$game" || true
    # The game's own count: the largest, beside any short-lived process it starts.
    instructions[$path]=$(awk '/Collected/ && $4 > n { n = $4 } END { print n + 0 }' "$work/vg")
  fi
  awk -v n="${label[$path]}" -v ms="$ms" -v k="${kib[$path]}" -v i="${instructions[$path]}" \
    'BEGIN { printf "  %-30s %7.1f ms  peak RSS %7d KiB  %11d instructions to the first frame\n", n, ms / 1000, k, i }'
done
awk -v n="${kib[native]}" -v x="${kib[x11]}" -v in_="${instructions[native]}" \
  -v ix="${instructions[x11]}" -v s="${kib[sdl]}" 'BEGIN {
  printf "  native peak RSS: %.2f x X11 (goal <= 1.05); SDL'"'"'s driver %.2f x X11\n", n / x, s / x
  if (ix > 0) printf "  native instructions to the first frame: %.2f x X11 (goal <= 1.05)\n", in_ / ix }'

# The libraries each path has mapped once it runs: the native path may add libwayland's and
# xkbcommon alone.
libraries() { # path
  run "$1" "$game" &
  game_pid=$!
  sleep 3
  awk '$6 ~ /\.so/ { sub(".*/", "", $6); print $6 }' /proc/"$game_pid"/maps | sort -u
  stop_program "$game_pid"
  game_pid=""
}
libraries x11 >"$work/x11.libs"
libraries native >"$work/native.libs"
extra=$(comm -13 "$work/x11.libs" "$work/native.libs" | grep -v -e '^libwayland-' -e '^libxkbcommon' || true)
echo "  libraries the native path loads beyond X11's, libwayland and xkbcommon: ${extra:-none}"

# Idle: every thread's context switches over five seconds of a game left alone.
run native "$game" &
game_pid=$!
sleep 3
switches() { cat /proc/"$game_pid"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { n += $2 } END { print n + 0 }'; }
before=$(switches)
sleep 5
after=$(switches)
if kill -0 "$game_pid" 2>/dev/null; then
  echo "  native backend idle: $((after - before)) wake-ups of all threads in 5 s (goal 0)"
else
  echo "  native backend idle: the game did not keep running"
fi
