#!/usr/bin/env bash
# Start-up benchmark: time to the first frame and peak memory of the game beside a bare SDL
# program, and the game's idle wake-ups, on a private Xvfb. Usage: bench/startup.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: bench/startup.sh BUILD_DIR}
runs=${RUNS:-15}
idle_seconds=${IDLE_SECONDS:-5}

command -v Xvfb >/dev/null || { echo "startup: Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d)
. "$(dirname "$0")/../tools/xvfb.sh"
cleanup() {
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

XVFB_SCREEN=1280x1024x24 start_xvfb || exit 1
export SDL_VIDEODRIVER=x11

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Microseconds from the start of one run to its first presented frame.
first_frame_us() {
  local start end
  start=$(date +%s%N)
  TAVRA_EXIT_AFTER_FIRST_FRAME=1 timeout 20 "$1" >/dev/null 2>&1 ||
    { echo "startup: $1 did not exit after its first frame" >&2; return 1; }
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}

# Median peak RSS in KiB over five runs, or n/a; separate runs, so that the wrapper's own
# start-up is not in the times.
peak_kib() {
  local rss=()
  [ -x /usr/bin/time ] || { echo n/a; return; }
  for _ in $(seq 5); do
    TAVRA_EXIT_AFTER_FIRST_FRAME=1 /usr/bin/time -f %M -o "$work/rss" timeout 20 "$1" >/dev/null 2>&1
    rss+=("$(tail -n1 "$work/rss")")
  done
  printf '%s\n' "${rss[@]}" | median
}

ms_median() { median | awk '{ printf "%.1f", $1 / 1000 }'; }

# Wake-ups per second of a program left alone: context switches of all its threads.
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }'
}
idle_wakeups() {
  local program=$1 pid before after
  "$program" >/dev/null 2>&1 &
  pid=$!
  sleep 2  # past start-up
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "exited"
    return
  fi
  before=$(switches "$pid")
  sleep "$idle_seconds"
  after=$(switches "$pid")
  kill -TERM "$pid" 2>/dev/null || true
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  awk -v d=$((after - before)) -v s="$idle_seconds" 'BEGIN { printf "%.1f", d / s }'
}

minimal="$build/bench/minimal_sdl"
game="$build/tavra/tavra"
[ -x "$minimal" ] || { echo "startup: $minimal is not built" >&2; exit 1; }

echo "Start-up to the first frame on Xvfb $DISPLAY, median of $runs runs each, the two programs"
echo "taking turns so that both see the same machine (peak RSS: median of 5)"
programs=("$minimal")
[ -x "$game" ] && programs+=("$game")
for program in "${programs[@]}"; do first_frame_us "$program" >/dev/null || exit 1; done  # warm the page cache
minimal_times=() game_times=()
for _ in $(seq "$runs"); do
  minimal_times+=("$(first_frame_us "$minimal")")
  [ -x "$game" ] && game_times+=("$(first_frame_us "$game")")
done
minimal_ms=$(printf '%s\n' "${minimal_times[@]}" | ms_median)
minimal_kib=$(peak_kib "$minimal")
printf '  %-12s %8s ms  %8s KiB\n' minimal_sdl "$minimal_ms" "$minimal_kib"

if [ ! -x "$game" ]; then
  echo "  tavra        not built ($game): only the bare SDL program was measured"
  exit 0
fi
game_ms=$(printf '%s\n' "${game_times[@]}" | ms_median)
game_kib=$(peak_kib "$game")
printf '  %-12s %8s ms  %8s KiB\n' tavra "$game_ms" "$game_kib"
awk -v a="$game_ms" -v b="$minimal_ms" 'BEGIN { printf "  time ratio   %8.2f x\n", a / b }'
if [ "$game_kib" != n/a ] && [ "$minimal_kib" != n/a ]; then
  awk -v a="$game_kib" -v b="$minimal_kib" 'BEGIN { printf "  memory ratio %8.2f x\n", a / b }'
fi
echo "Idle wake-ups of tavra over ${idle_seconds} s: $(idle_wakeups "$game") per second"
