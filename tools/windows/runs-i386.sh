#!/usr/bin/env bash
# Exits 0 when this machine runs 32-bit x86 (i386) programs, 1 when its kernel refuses them
# ("Exec format error": some hosts run 64-bit user code only), and says which on stderr.
#
# TAVRA_ASSUME_NO_I386=1 answers "no" without asking the kernel; it exists only to try the
# no-i386 path of the Windows tests on a machine that does run i386 programs.
set -u
if [ "${TAVRA_ASSUME_NO_I386:-0}" = 1 ]; then
  echo "i386 programs: assumed not to run here (TAVRA_ASSUME_NO_I386=1)" >&2
  exit 1
fi
probe=$(mktemp)
trap 'rm -f "$probe"' EXIT
# The smallest i386 ELF program: one loadable segment whose code is exit(0) through int 0x80.
{
  printf '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00'   # 32-bit, little-endian
  printf '\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08'           # executable, i386, entry
  printf '\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00'           # program headers at 52
  printf '\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00'           # one 32-byte header
  printf '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08'  # load the file
  printf '\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00'  # 93 bytes, r-x
  printf '\xb8\x01\x00\x00\x00\x31\xdb\xcd\x80'                       # exit(0)
} >"$probe"
chmod +x "$probe"
if "$probe" 2>/dev/null; then
  echo "i386 programs: run here" >&2
  exit 0
fi
echo "i386 programs: do not run here (the kernel refuses them: Exec format error)" >&2
exit 1
