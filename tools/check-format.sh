#!/usr/bin/env bash
# Fails when a C or C++ source of the project, or the web page's JavaScript, differs from the house
# format (.clang-format). Fix with: git ls-files '*.cpp' '*.h' '*.c' 'platform/web/*.js' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format is not installed" >&2; exit 2; }
git ls-files -z '*.cpp' '*.h' '*.c' 'platform/web/*.js' | xargs -0 clang-format --dry-run -Werror
echo "check-format: every source is in the house format"
