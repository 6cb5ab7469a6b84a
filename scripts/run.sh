#!/bin/sh
# Sets up, builds and starts the program; arguments are passed on to it.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
exec "${BUILD_DIR:-$top/build}/src/app/clipwright" "$@"
