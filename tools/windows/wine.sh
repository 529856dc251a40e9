#!/usr/bin/env bash
# Runs a Windows program under the Wine loader that fits it: a 32-bit (i386) program under
# Wine's 32-bit loader, a 64-bit one under wine64. Where this machine runs no i386 programs,
# Wine's 32-bit loader cannot start either: builtins (wineboot, reg) then go to wine64 too, and
# a 32-bit program is not started: the reason is printed and the status is 77, which the test
# scripts and CTest count as skipped.
#
#   tools/windows/wine.sh <program.exe | builtin> [arguments...]
#   tools/windows/wine.sh --if-runs <program.exe> <command> [arguments...]
#       runs the command (say, a suite that drives the program) only if the program can run here
#
# TAVRA_I386=yes|no gives the answer of tools/windows/runs-i386.sh once for many calls.
set -u
here=$(cd "$(dirname "$0")" && pwd)
skipped=77

i386_runs() {
  if [ -z "${TAVRA_I386:-}" ]; then
    if "$here/runs-i386.sh" 2>/dev/null; then TAVRA_I386=yes; else TAVRA_I386=no; fi
    export TAVRA_I386
  fi
  [ "$TAVRA_I386" = yes ]
}

# The PE machine of a Windows program: i386, amd64, or nothing for what is not one.
pe_machine() {
  [ -f "$1" ] || return 0
  local pe machine
  pe=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
  [ -n "$pe" ] || return 0
  [ "$(od -An -c -j"$pe" -N2 "$1" 2>/dev/null | tr -d ' ')" = PE ] || return 0
  machine=$(od -An -tx2 -j$((pe + 4)) -N2 "$1" | tr -d ' ')
  case $machine in 014c) echo i386 ;; 8664) echo amd64 ;; esac
}

skip_reason() {
  echo "SKIPPED: $(basename "$1") is a 32-bit (i386) program, and this machine runs no i386" \
    "programs (its kernel refuses them: Exec format error), so Wine's 32-bit loader cannot start"
}

wine64_loader() {
  local found
  found=$(command -v wine64 2>/dev/null) || found=/usr/lib/wine/wine64
  echo "$found"
}

if [ "${1:-}" = --if-runs ]; then
  program=$2
  shift 2
  if [ "$(pe_machine "$program")" = i386 ] && ! i386_runs; then
    skip_reason "$program"
    exit $skipped
  fi
  exec "$@"
fi

case $(pe_machine "${1:-}") in
  i386)
    i386_runs || { skip_reason "$1"; exit $skipped; }
    exec wine "$@" ;;
  amd64)
    loader=$(wine64_loader) ;;
  *)
    if i386_runs; then exec wine "$@"; fi
    loader=$(wine64_loader) ;;
esac
# Programs that Wine starts on its own (winebrowser, a child process) go to the same loader.
export WINELOADER=$loader
exec "$loader" "$@"
