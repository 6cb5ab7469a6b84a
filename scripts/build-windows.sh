#!/bin/sh
# Cross-builds the core, the command-line converter, the fake encoder and the
# core tests for 64-bit Windows into build-windows/ (or WINDOWS_BUILD_DIR).
# Needs Debian's g++-mingw-w64-x86-64-posix and googletest (scripts/setup.sh
# --windows installs them).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${WINDOWS_BUILD_DIR:-$top/build-windows}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" "$@" >/dev/null
elif [ $# -gt 0 ]; then
  cmake "$dir" "$@" >/dev/null
fi
cmake --build "$dir" --parallel "$(nproc)"
