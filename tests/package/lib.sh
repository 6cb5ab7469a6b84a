# Shared by the package tests: the build's version and desktop id, a scratch
# directory removed at the end, and the failure report.
# shellcheck shell=sh
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
version=$(cache_value CMAKE_PROJECT_VERSION)
app_id=$(cache_value CLIPWRIGHT_APP_ID)
[ -n "$version" ] && [ -n "$app_id" ] || { echo "$build is no configured build" >&2; exit 2; }
tmp=$(mktemp -d)
fail() { echo "FAIL: $*" >&2; exit 1; }
# True when the text holds the version as a whole number ("1.1", not "1.10").
has_version() { echo "$1" | grep -Eq "(^|[^0-9.])$(echo "$version" | sed 's/\./\\./g')([^0-9.]|$)"; }
