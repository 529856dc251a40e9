#!/usr/bin/env bash
# Installs what the web build needs (Debian's emscripten and the tools behind `apt-get source`),
# and with --test what its browser suite needs too; only what is missing.
set -euo pipefail

packages=(emscripten node-acorn cmake dpkg-dev build-essential libgtest-dev)
[ "${1:-}" = --test ] && packages+=(chromium firefox-esr nodejs)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# npm comes with some node builds; Debian's own is a package of its own.
[ "${1:-}" = --test ] && ! command -v npm >/dev/null && missing+=(npm)
[ ${#missing[@]} -eq 0 ] && exit 0
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get -o DPkg::Lock::Timeout=900 update -qq
echo "Installing: ${missing[*]}"
$sudo apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
