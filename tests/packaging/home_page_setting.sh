#!/usr/bin/env bash
# The home-page setting, end to end through CMake: in this build (none set) nothing names a home
# page; in a fresh configure with one set, the game's link and caption, the .deb's Homepage, the
# metainfo, the copyright's Source and the help page all carry it; an address of another kind
# stops the configure.
#   tests/packaging/home_page_setting.sh <source dir> <build dir>
set -euo pipefail
src=$1
build=$2
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok:   $*"; }
has() { grep -qF -- "$2" "$1"; }

# This build: the link opens the shipped page and the metadata leaves the home page out.
if grep -q '^TAVRA_HOME_PAGE:STRING=$' "$build/CMakeCache.txt"; then
  has "$build/blocker/generated/blocker/home_page.h" 'HomePage = "";' &&
    pass "no home page: the game's link has none" || fail "the game's header names a home page"
  ! has "$build/packaging/org.example.tavra.metainfo.xml" '<url' &&
    pass "no home page: the metainfo has no url" || fail "the metainfo names a url"
  ! has "$build/packaging/copyright" 'Source:' &&
    pass "no home page: the copyright file has no Source" || fail "the copyright file names a Source"
  ! has "$build/CPackConfig.cmake" 'CPACK_DEBIAN_PACKAGE_HOMEPAGE' &&
    pass "no home page: the .deb has no Homepage" || fail "the .deb names a Homepage"
else
  echo "skipped: this build was configured with a home page"
fi

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
page='https://Tavra.Example.net:8443/play/?from=game&x=1'
if ! cmake -S "$src" -B "$temp/set" -DBUILD_TESTING=OFF "-DTAVRA_HOME_PAGE=$page" >"$temp/set.log" 2>&1; then
  cat "$temp/set.log"
  fail "the configure with a home page failed"
else
  has "$temp/set/blocker/generated/blocker/home_page.h" "HomePage = \"$page\";" &&
    pass "the game's link opens the home page" || fail "the game's header lacks $page"
  has "$temp/set/blocker/generated/blocker/home_page.h" 'HomePageHost = "tavra.example.net";' &&
    pass "the link's caption names its host" || fail "the game's header lacks the host"
  metainfo="$temp/set/packaging/org.example.tavra.metainfo.xml"
  has "$metainfo" "<url type=\"homepage\">${page//&/&amp;}</url>" &&
    pass "the metainfo's homepage url" || fail "the metainfo lacks the homepage url"
  if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$metainfo" >"$temp/validate.log" 2>&1 &&
      pass "the metainfo with a url is valid" || { cat "$temp/validate.log"; fail "appstreamcli rejects the metainfo"; }
  fi
  has "$temp/set/packaging/copyright" "Source: $page" &&
    pass "the copyright file's Source" || fail "the copyright file lacks Source: $page"
  has "$temp/set/CPackConfig.cmake" "set(CPACK_DEBIAN_PACKAGE_HOMEPAGE \"$page\")" &&
    pass "the .deb's Homepage" || fail "CPack's configuration lacks the Homepage"
  has "$temp/set/help/help.html" "<a href=\"${page//&/&amp;}\">" &&
    pass "the help page links to the home page" || fail "the help page lacks the link"
fi

for bad in 'ftp://example.net/' 'https://example.net/a page' 'https://example.net/"x' 'example.net'; do
  if cmake -S "$src" -B "$temp/bad" -DBUILD_TESTING=OFF "-DTAVRA_HOME_PAGE=$bad" >"$temp/bad.log" 2>&1; then
    fail "the configure took \"$bad\" for a home page"
  elif ! grep -q 'TAVRA_HOME_PAGE is not an http or https address' "$temp/bad.log"; then
    fail "the configure with \"$bad\" failed for another reason: $(tail -5 "$temp/bad.log")"
  else
    pass "\"$bad\" stops the configure"
  fi
  rm -rf "$temp/bad"
done

[ $failures -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
