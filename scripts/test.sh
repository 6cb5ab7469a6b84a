#!/bin/sh
# Sets up, builds (warnings as errors, with the standard library's assertions)
# and runs every test: the whole suite under C.UTF-8 and again under
# pl_PL.UTF-8, the GUI tests once more under a real X server, the core tests
# once more built with AddressSanitizer and UndefinedBehaviorSanitizer, and
# the programs once more as a packager builds them (Release, Debian's flags,
# warnings not fatal) with their Debian package checked, and every fuzz target for a short while
# (FUZZ_SECONDS, default 20).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" -DCLIPWRIGHT_WERROR=ON -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS
build=${BUILD_DIR:-$top/build}
jobs=$(nproc)

echo "== include cycles, system conditionals, the architecture map's paths"
"$top/scripts/check-include-cycles.sh"
"$top/scripts/check-platform-ifdefs.sh"
"$top/scripts/check-doc-paths.sh"

echo "== formatting"
"$top/scripts/check-format.sh"

echo "== all tests, C.UTF-8"
(cd "$build" && QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 LC_ALL=C.UTF-8 ctest --output-on-failure -j "$jobs")

echo "== all tests, pl_PL.UTF-8"
(cd "$build" && QT_QPA_PLATFORM=offscreen LANG=pl_PL.UTF-8 LC_ALL=pl_PL.UTF-8 ctest --output-on-failure -j "$jobs")

echo "== GUI tests under Xvfb"
(cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
   ctest --output-on-failure -L gui -j 1)

echo "== a run on a single-node Slurm (skips where it cannot start one)"
sh "$top/tests/slurm/slurm_test.sh" "$build/tests/cli_tests"

echo "== core tests with sanitizers"
asan=$top/build-asan
if [ ! -f "$asan/build.ninja" ]; then
  cmake -S "$top" -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCLIPWRIGHT_SANITIZE=ON -DCLIPWRIGHT_WERROR=ON \
    -DCLIPWRIGHT_BUILD_GUI=OFF -DCLIPWRIGHT_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$asan" --parallel "$jobs" --target core_tests
(cd "$asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
   ctest --output-on-failure -L core -j "$jobs")
echo "== Release build with Debian's flags, and its package"
release=${RELEASE_BUILD_DIR:-$top/build-release}
if [ ! -f "$release/build.ninja" ]; then
  (eval "$(dpkg-buildflags --export=sh)"
   # CMake reads CXXFLAGS and LDFLAGS from the environment, not CPPFLAGS.
   CXXFLAGS="$CXXFLAGS $CPPFLAGS" cmake -S "$top" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
     -DCLIPWRIGHT_WERROR=OFF -DCLIPWRIGHT_BUILD_TESTS=OFF -DCLIPWRIGHT_BUILD_BENCH=OFF >/dev/null)
fi
cmake --build "$release" --parallel "$jobs"
sh "$top/tests/package/deb_test.sh" "$release"

echo "== the Windows build under Wine"
"$top/scripts/test-windows.sh"
echo "== fuzz targets, ${FUZZ_SECONDS:-20} s each, side by side"
fuzz_targets="fuzz_ini fuzz_listfile fuzz_probe fuzz_time fuzz_monitor fuzz_arguments fuzz_plan"
FUZZ_BUILD_ONLY=1 "$top/scripts/fuzz.sh" fuzz_time
fuzz_logs=$(mktemp -d)
for t in $fuzz_targets; do
  (FUZZ_NO_BUILD=1 "$top/scripts/fuzz.sh" "$t" "${FUZZ_SECONDS:-20}" >"$fuzz_logs/$t.log" 2>&1 \
     && echo ok >"$fuzz_logs/$t.ok") &
done
wait
fuzz_failed=0
for t in $fuzz_targets; do
  if [ ! -f "$fuzz_logs/$t.ok" ]; then
    echo "fuzz target $t failed:"; tail -40 "$fuzz_logs/$t.log"; fuzz_failed=1
  fi
done
rm -rf "$fuzz_logs"
[ "$fuzz_failed" -eq 0 ]
echo "All tests passed."
