#!/usr/bin/env bash
# Configures and builds the game with the oldest CMake the top CMakeLists.txt accepts.
#
#   tools/check-old-cmake.sh [cache dir, default build-oldcmake]
#
# Debian 11's CMake 3.18 is fetched from Debian's archive through a private sources list (the
# system's apt lists and configuration stay untouched), unpacked into the cache dir and run from
# there, beside the libraries it needs that Debian 12 no longer ships. A fresh tree is then
# configured with warnings as errors, the game and one test suite are built, and that suite is
# listed and run by the same CTest.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
cache=$(realpath -m "${1:-$root/build-oldcmake}")
jobs=${JOBS:-$(nproc)}
mirror=${TAVRA_OLD_CMAKE_MIRROR:-http://deb.debian.org/debian}

# Debian 11's CMake, and the one library of it whose soname Debian 12 lacks (libjsoncpp.so.24).
version=3.18.4
packages=(cmake=3.18.4-2+deb11u1 cmake-data=3.18.4-2+deb11u1 libjsoncpp24=1.9.4-4)

prefix="$cache/root"
stamp="$prefix/.unpacked-$version"
if [ ! -e "$stamp" ]; then
  apt="$cache/apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$cache/debs"
  echo "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bullseye main" \
    > "$apt/sources.list"
  opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
        -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
        -o APT::Sandbox::User=root -qq)
  apt-get "${opts[@]}" update
  (cd "$cache/debs" && apt-get "${opts[@]}" download "${packages[@]}")
  rm -rf "$prefix"
  for deb in "$cache"/debs/*.deb; do dpkg-deb -x "$deb" "$prefix"; done
  touch "$stamp"
fi

libdir=$(dirname "$(find "$prefix/usr/lib" -name 'libjsoncpp.so.24' | head -1)")
export LD_LIBRARY_PATH="$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}"
cmake="$prefix/usr/bin/cmake"
ctest="$prefix/usr/bin/ctest"
if ldd "$cmake" | grep 'not found'; then
  echo "CMake $version misses the libraries above on this system" >&2
  exit 1
fi
"$cmake" --version | grep -qx "cmake version $version" \
  || { echo "$cmake is not CMake $version" >&2; exit 1; }

# A fresh tree, so every check of the configure runs again under this CMake.
build="$cache/build"
rm -rf "$build"
log="$cache/configure.log"
if ! "$cmake" -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
     -Werror=dev -Werror=deprecated > "$log" 2>&1; then
  cat "$log" >&2
  echo "CMake $version cannot configure the project" >&2
  exit 1
fi
# -Werror=dev leaves the project's own message(WARNING) alone; those count here too.
if grep -q '^CMake Warning' "$log"; then
  cat "$log" >&2
  echo "CMake $version configures the project with warnings" >&2
  exit 1
fi

# The game (generated and embedded assets, the SDL backend) and one test suite, whose cases
# this CTest must discover from the built executable and run.
"$cmake" --build "$build" -j "$jobs" --target tavra solver_test
(cd "$build" && "$ctest" -R '^(SolvePresses|ApplyPress|Matches)\.' --no-tests=error --output-on-failure)
echo "CMake $version: configured without warnings, built tavra and solver_test, their tests pass"
