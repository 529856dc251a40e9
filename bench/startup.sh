#!/usr/bin/env bash
# The performance bench: the game beside a bare C SDL window on a private Xvfb. Start-up to the
# first presented frame and peak memory (both programs ended at that frame by a preloaded
# library, timed from outside, taking turns), idle wake-ups of all threads in six states, the
# sound device's life, instructions for a move and a repaint, binary size, files opened; then the
# same on a Wayland-only desktop (wayland.sh).
# Usage: bench/startup.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: bench/startup.sh BUILD_DIR}
# 31 turns: a program's resident pages at its first frame vary by about 0.8 MiB from run to run
# with where the libraries land (the kernel maps file pages in 64 KiB blocks around each one
# read), and a median of 15 still moved by 150 KiB between runs.
runs=${RUNS:-31}
here=$(cd "$(dirname "$0")" && pwd)

command -v Xvfb >/dev/null || { echo "bench: Xvfb is not installed" >&2; exit 1; }

work=$(mktemp -d)
. "$here/../tools/xvfb.sh"
cleanup() {
  stop_xvfb
  rm -rf "$work"
}
trap cleanup EXIT

XVFB_SCREEN=1280x1024x24 start_xvfb || exit 1
export SDL_VIDEODRIVER=x11

minimal="$build/bench/minimal_sdl"
game="$build/tavra/tavra"
preload="$build/bench/libfirst_frame_exit.so"
runner="$build/bench/run_to_first_frame"
for file in "$minimal" "$game" "$preload" "$runner"; do
  [ -e "$file" ] || { echo "bench: $file is not built" >&2; exit 1; }
done

# median and spread (lowest to highest) of a column of numbers
stats() { sort -n | awk '{ v[NR] = $1 } END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%s %s %s\n", m, v[1], v[NR] }'; }

echo "== Start-up to the first presented frame on Xvfb $DISPLAY: $runs runs each, taking turns"
for program in "$minimal" "$game"; do "$runner" "$preload" "$program" >/dev/null; done  # warm the page cache
: >"$work/minimal" && : >"$work/game"
for _ in $(seq "$runs"); do
  "$runner" "$preload" "$minimal" >>"$work/minimal"
  "$runner" "$preload" "$game" >>"$work/game"
done
read -r min_us min_lo min_hi < <(cut -d' ' -f1 "$work/minimal" | stats)
read -r game_us game_lo game_hi < <(cut -d' ' -f1 "$work/game" | stats)
read -r min_kib min_kib_lo min_kib_hi < <(cut -d' ' -f2 "$work/minimal" | stats)
read -r game_kib game_kib_lo game_kib_hi < <(cut -d' ' -f2 "$work/game" | stats)
row() { awk -v n="$1" -v m="$2" -v lo="$3" -v hi="$4" -v k="$5" -v klo="$6" -v khi="$7" \
  'BEGIN { printf "  %-24s %7.1f ms (%.1f-%.1f)  peak RSS %6d KiB (%d-%d)\n", n, m / 1000, lo / 1000, hi / 1000, k, klo, khi }'; }
row "bare C SDL window" "$min_us" "$min_lo" "$min_hi" "$min_kib" "$min_kib_lo" "$min_kib_hi"
row "tavra" "$game_us" "$game_lo" "$game_hi" "$game_kib" "$game_kib_lo" "$game_kib_hi"
awk -v a="$game_us" -v b="$min_us" -v c="$game_kib" -v d="$min_kib" \
  'BEGIN { printf "  first frame %.2f x the bare window (goal <= 1.1, stretch <= 1.0); peak RSS %.3f x (goal <= 1.10)\n", a / b, c / d }'

# Where the resident memory is at the first frame, by mapping: one run each, after the turns.
# The kernel maps a file's pages in 64 KiB blocks around each one read, so a library or the
# executable is resident by the blocks its start-up touches.
resident() {  # smaps copy -> "KiB name" per mapping name
  awk '/^[0-9a-f]+-[0-9a-f]+ / { name = NF >= 6 ? $6 : "[anon]"; sub(".*/", "", name); next }
       /^Rss:/ { rss[name] += $2 } END { for (n in rss) print rss[n], n }' "$1" | sort -k2
}
FIRST_FRAME_SMAPS="$work/smaps.minimal" "$runner" "$preload" "$minimal" >/dev/null
FIRST_FRAME_SMAPS="$work/smaps.game" "$runner" "$preload" "$game" >/dev/null
echo "  resident at the first frame, KiB (bare window, tavra, difference), where they differ by 32 KiB or more:"
join -1 2 -2 2 -a 1 -a 2 -e 0 -o 0,1.1,2.1 <(resident "$work/smaps.minimal") <(resident "$work/smaps.game") |
  sed "s/^$(basename "$minimal") /(executable) /; s/^$(basename "$game") /(executable) /" |
  awk '{ m[$1] += $2; g[$1] += $3; tm += $2; tg += $3 }
       END { for (n in m) if (g[n] - m[n] >= 32 || m[n] - g[n] >= 32)
               printf "%d\t    %-34s %6d %6d %+6d\n", g[n] - m[n], n, m[n], g[n], g[n] - m[n]
             printf "%d\t    %-34s %6d %6d %+6d\n", -1e9, "all mappings", tm, tg, tg - tm }' |
  sort -t "$(printf '\t')" -k1,1nr | cut -f2-

if command -v valgrind >/dev/null; then
  for program in "$minimal" "$game"; do
    LD_PRELOAD="$preload" valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$program" 2>&1 |
      awk -v n="$([ "$program" = "$game" ] && echo tavra || echo "bare C SDL window")" \
        '/Collected/ { c = $4 } END { printf "  %-24s %10d instructions to the first frame (callgrind, all threads)\n", n, c }'
  done | tee "$work/instructions"
  awk '{ c[NR] = $(NF - 8) } END { printf "  instructions %.2f x the bare window (goal <= 0.6)\n", c[2] / c[1] }' "$work/instructions"
fi

echo "== Files the game opens before its first frame (strace), libraries, locale and X data aside"
if command -v strace >/dev/null; then
  LD_PRELOAD="$preload" strace -f -qq -e trace=open,openat -o "$work/strace" "$game" >/dev/null 2>&1 || true
  grep -v ENOENT "$work/strace" | grep -o '"[^"]*"' | tr -d '"' | sort -u |
    grep -v -E '^/(usr/)?lib|^/etc/ld\.so|^/usr/share/(X11|locale)|^/usr/lib/locale|^/proc/|^/sys/|^/dev/|libfirst_frame_exit' >"$work/own" || true
  [ -s "$work/own" ] && sed 's/^/  other: /' "$work/own"
  if grep -q -E "tavra|$(cd "$build" && pwd)|$(cd "$here/.." && pwd)" "$work/own"; then
    echo "  FILES OF ITS OWN were opened (above)"
  else
    echo "  no file of the game's own (its pictures, sounds and font are in the executable)"
  fi
else
  echo "  strace is not installed"
fi

echo "== Binary"
cp "$game" "$work/stripped" && strip "$work/stripped"
printf '  tavra %d KiB as built, %d KiB stripped; bare window %d KiB stripped\n' \
  $(( $(stat -c %s "$game") / 1024 )) $(( $(stat -c %s "$work/stripped") / 1024 )) \
  $(( $(cp "$minimal" "$work/min" && strip "$work/min" && stat -c %s "$work/min") / 1024 ))
printf '  shared libraries loaded: tavra %d, bare window %d\n' \
  "$(ldd "$game" | wc -l)" "$(ldd "$minimal" | wc -l)"

echo "== A move's cost (headless backend)"
if command -v valgrind >/dev/null; then
  for what in Press Repaint; do
    valgrind --tool=callgrind --toggle-collect="*Measured$what*" --callgrind-out-file="$work/cg" \
      "$build/bench/move_cost" 1 2>&1 | awk -v w="$what" '/Collected/ { printf "  %-36s %10d instructions\n", (w == "Press" ? "one press, event to presented frame" : "full repaint and present"), $4 }'
  done
else
  echo "  valgrind is not installed: no instruction counts"
fi
"$build/bench/move_cost" | sed 's/^/  /'

echo "== Sound device (SDL disk driver, real time)"
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$build/bench/audio_device" 2>/dev/null | sed 's/^/  /'

echo "== Idle wake-ups of all threads (the game driven with xdotool; sounds on the disk driver)"
stop_xvfb  # the driver starts its own server
if [ -x "$build/bench/idle_wakeups" ]; then
  TAVRA_GAME="$game" TAVRA_E2E_ASSETS="$build/assets/generated" "$build/bench/idle_wakeups"
else
  echo "  not built (needs the end-to-end tools)"
fi

"$here/wayland.sh" "$build"
