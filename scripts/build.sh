#!/bin/sh
# Configures and builds into build/ (or the directory given in BUILD_DIR), with
# warnings as errors. Arguments are CMake options for the configure step;
# BUILD_TARGETS (blank-separated) builds only those targets.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
dir=${BUILD_DIR:-$top/build}
if [ ! -f "$dir/build.ninja" ]; then
  set -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCLIPWRIGHT_WERROR=ON "$@"
fi
if [ $# -gt 0 ]; then
  cmake -S "$top" -B "$dir" -G Ninja "$@" >/dev/null
fi
targets=""
for t in ${BUILD_TARGETS:-}; do targets="$targets --target $t"; done
# shellcheck disable=SC2086 # one word per target option
cmake --build "$dir" --parallel "$(nproc)" $targets
