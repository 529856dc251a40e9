#!/usr/bin/env bash
# Builds the .deb, has lintian check it (any error or warning fails), installs it, checks what
# it put in place and starts the installed game in a private Xvfb until its window shows.
#   tools/check-package.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/tavra_*.deb | head -n 1)
echo "built $deb"
dpkg-deb --info "$deb" | grep -E 'Package|Version|Depends'
if ! command -v lintian >/dev/null; then
  echo "lintian is not installed (tools/install-deps.sh installs it)" >&2
  exit 1
fi
lintian --fail-on error,warning "$deb"
echo "lintian: no errors or warnings"
apt-get install -y -qq "./$deb" >/dev/null 2>&1 || apt-get install -y -qq "$(realpath "$deb")"

for f in /usr/games/tavra /usr/share/applications/org.example.tavra.desktop \
         /usr/share/man/man6/tavra.6.gz /usr/share/doc/tavra/copyright /usr/share/doc/tavra/changelog.gz \
         /usr/share/metainfo/org.example.tavra.metainfo.xml \
         /usr/share/icons/hicolor/32x32/apps/org.example.tavra.png \
         /usr/share/icons/hicolor/256x256/apps/org.example.tavra.png; do
  [ -e "$f" ] || { echo "missing after install: $f" >&2; exit 1; }
done
desktop-file-validate /usr/share/applications/org.example.tavra.desktop
appstreamcli validate --no-net /usr/share/metainfo/org.example.tavra.metainfo.xml >/dev/null

. "$(dirname "$0")/xvfb.sh"
trap 'stop_program "${game:-}"; stop_xvfb' EXIT
start_xvfb
SDL_AUDIODRIVER=dummy /usr/games/tavra &
game=$!
for _ in $(seq 100); do
  if xdotool search --name '^Tavra$' >/dev/null 2>&1; then
    echo "the installed game started and showed its window"
    exit 0
  fi
  kill -0 "$game" 2>/dev/null || { echo "the installed game exited early" >&2; exit 1; }
  sleep 0.1
done
echo "the installed game's window did not appear" >&2
exit 1
