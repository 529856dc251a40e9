#!/usr/bin/env bash
# Sourced by the cross builds' dependency scripts: Debian 12's source packages, fetched through a
# private sources list (the system's lists stay untouched) and built with CMake.
#
#   fetch_debian_source <cache dir> <source package> <version>
#
# prints the unpacked folder, <cache dir>/src/<package>-<version>, unpacked once.
fetch_debian_source() {
  local cache=$1 pkg=$2 version=$3 dir="$1/src/$2-${3#*:}"
  [ -d "$dir" ] && { echo "$dir"; return; }
  local apt="$cache/apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  cat > "$apt/sources.list" <<SOURCES
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
SOURCES
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
              -o APT::Sandbox::User=root -qq)
  if [ ! -e "$apt/updated" ]; then
    apt-get "${opts[@]}" update >&2
    touch "$apt/updated"
  fi
  local work="$cache/src/.fetch-$pkg"
  rm -rf "$work" && mkdir -p "$work"
  (cd "$work" && apt-get "${opts[@]}" source "$pkg=$version" >&2)
  local unpacked
  unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -1)
  mv "$unpacked" "$dir"
  rm -rf "$work"
  echo "$dir"
}

#   build_once <prefix> <work dir> <label> <name> <source dir> <cmake configure command...>
#
# configures <source dir> with the command given (a cmake command line, -S and -B added), builds
# it with $JOBS jobs and installs it into <prefix>, once per source version; the log ends up in
# <work dir>/<name>.log, and its end is shown when a step fails.
build_once() {
  local prefix=$1 work=$2 label=$3 name=$4 src=$5; shift 5
  local stamp
  stamp="$prefix/.built-$name-$(basename "$src")"
  [ -e "$stamp" ] && return
  echo "Building $name for $label" >&2
  local dir="$work/$name" log="$work/$name.log"
  rm -rf "$dir" && mkdir -p "$dir"
  { "$@" -S "$src" -B "$dir" > "$log" 2>&1 &&
    cmake --build "$dir" -j "${JOBS:-$(nproc)}" >> "$log" 2>&1 &&
    cmake --install "$dir" >> "$log" 2>&1; } || { tail -30 "$log" >&2; exit 1; }
  rm -rf "$dir"
  touch "$stamp"
}
