# Sourced: the arguments of the Windows build and test scripts, with JOBS or the processor count.
#
#   source tools/windows/args.sh <native build dir> <windows build dir> [arch...]
#
# Sets native, out, archs (i686 and x86_64 when none is named) and jobs.
native=$(realpath -m "$1")
out=$(realpath -m "$2")
shift 2
archs=("$@")
if [ ${#archs[@]} -eq 0 ]; then archs=(i686 x86_64); fi
jobs=${JOBS:-$(nproc)}
