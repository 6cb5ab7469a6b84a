#!/bin/sh
# Builds the libFuzzer targets with clang (address and undefined-behaviour
# sanitizers on) and runs one of them: scripts/fuzz.sh TARGET [SECONDS].
# New inputs go to build-fuzz/corpus/TARGET; the committed seeds in
# fuzz/corpus/TARGET are read, never written. Without TARGET it lists them.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
targets="fuzz_ini fuzz_listfile fuzz_probe fuzz_time fuzz_monitor fuzz_arguments fuzz_plan"

if [ $# -lt 1 ]; then
  echo "usage: $0 TARGET [SECONDS]   (targets: $targets)" >&2
  exit 2
fi
target=$1
seconds=${2:-600}
case " $targets " in
  *" $target "*) ;;
  *) echo "unknown target $target (targets: $targets)" >&2; exit 2 ;;
esac

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCLIPWRIGHT_BUILD_FUZZ=ON -DCLIPWRIGHT_BUILD_GUI=OFF -DCLIPWRIGHT_BUILD_TESTS=OFF \
    -DCLIPWRIGHT_BUILD_BENCH=OFF >/dev/null
fi
if [ -z "${FUZZ_NO_BUILD:-}" ]; then
  cmake --build "$build" --parallel "$(nproc)" --target $targets >/dev/null
fi
if [ -n "${FUZZ_BUILD_ONLY:-}" ]; then
  exit 0
fi

mkdir -p "$build/corpus/$target"
cd "$build"
# One worker: CI runs the targets side by side. -rss_limit_mb keeps a target
# that leaks from taking the machine.
exec "$build/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  -print_final_stats=1 "$build/corpus/$target" "$top/fuzz/corpus/$target"
