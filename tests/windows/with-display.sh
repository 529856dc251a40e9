#!/usr/bin/env bash
# Runs a Windows program under Wine in a private X server, ending the server afterwards; exits
# with the program's status.  with-display.sh <wine> <program> [arguments...]
set -u
. "$(dirname "$0")/../../tools/xvfb.sh"
wine=$1
shift
# A new prefix would offer to fetch .NET and HTML engines the tests never use.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# With no window manager on the server, Wine would wait two seconds at every window it hides
# for a manager to confirm; windows it places itself need no such wait.
prefix=${WINEPREFIX:-$HOME/.wine}
if ! grep -qs '"Managed"="N"' "$prefix/user.reg"; then
  "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
fi
start_xvfb || exit 1
"$wine" "$@"
status=$?
stop_xvfb
exit $status
