#!/bin/sh
# Sets up, builds and runs every benchmark in bench/ (GUI ones on the offscreen
# platform). Targets are printed beside the figures; nothing here fails a build.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build=${BUILD_DIR:-$top/build}
for program in "$build"/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  QT_QPA_PLATFORM=offscreen "$program" "$@"
done
