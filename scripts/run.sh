#!/bin/sh
# Sets up, builds the program (not the tests and benchmarks) and starts it;
# arguments are passed on to it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
BUILD_TARGETS=clipwright "$top/scripts/build.sh"
exec "${BUILD_DIR:-$top/build}/src/app/clipwright" "$@"
