#!/bin/sh
# Sets up, builds and runs every benchmark in bench/ (GUI ones on the offscreen
# platform, start-up on a virtual X display where there is one). Targets are
# printed beside the figures; nothing here fails a build.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh"
build=${BUILD_DIR:-$top/build}
for program in "$build"/bench/bench_*; do
  [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  case $(basename "$program") in
  bench_gui_startup | bench_gui_parallel | bench_gui_batch)
    # What the user sees: a real display server, painting included.
    if command -v xvfb-run >/dev/null 2>&1; then
      QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "$@"
      continue
    fi
    ;;
  esac
  QT_QPA_PLATFORM=offscreen "$program" "$@"
done
