# Sourced: a private, quiet Wine prefix (made on first use), ended when the sourcing script exits.
#
#   source tools/windows/wine-env.sh <prefix dir>
export WINEPREFIX
WINEPREFIX=$(realpath -m "$1")
export WINEDEBUG=-all
# No prompts to download Mono or Gecko: nothing here needs them.
export WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  "$(dirname "${BASH_SOURCE[0]}")/wine.sh" wineboot -i >/dev/null 2>&1
  wineserver -w
fi
