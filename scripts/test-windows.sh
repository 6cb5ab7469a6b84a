#!/bin/sh
# The Windows build under Wine: cross-builds the core tests, the fake encoder and
# clipwright-cli.exe, runs the tests, then converts generated clips with the
# Windows ffmpeg.exe 4.1 through the CLI (outputs checked with Linux's ffprobe)
# and through an exported .bat run by cmd, whose outputs must equal the CLI's
# byte for byte. The Wine prefix and ffmpeg.exe are kept in the cache, so a
# second run starts at once.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${WINDOWS_BUILD_DIR:-$top/build-windows}
cache=${CLIPWRIGHT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/clipwright}

ffmpeg_exe=$("$top/scripts/fetch-ffmpeg-win.sh")
WINDOWS_BUILD_DIR=$build "$top/scripts/build-windows.sh" -DCLIPWRIGHT_WIN_FFMPEG="$ffmpeg_exe"

export WINEPREFIX=${WINEPREFIX:-$cache/wine}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEARCH=win64
# No Mono or Gecko: nothing here needs them, and Wine would offer to fetch them.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"
# A persistent server and a prefix made (or brought up to date) before the
# first test; otherwise the first program waits for both and may time out.
wineserver -p 2>/dev/null || true # already running is fine
wineboot -u </dev/null >/dev/null 2>&1
stop_wine() { wineserver -k 2>/dev/null || true; }
trap stop_wine EXIT

echo "== Windows core tests under Wine"
(cd "$build" && ctest --output-on-failure -L windows)
# The core's POSIX-only tests, left out of the Windows build, and why.
echo "left out of the Windows core tests:"
sed -n 's/^# skipped: //p' "$top/tests/windows/WindowsTests.cmake" | sed 's/^/  /'

echo "== clipwright-cli.exe under Wine"
work=$(mktemp -d)
trap 'stop_wine; rm -rf "$work"' EXIT
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
mkdir -p "$work/prog" "$work/in" "$work/cli" "$work/bat"
# The encoder is found beside the program, as users install it.
cp "$build/src/cli/clipwright-cli.exe" "$work/prog/"
ln -s "$ffmpeg_exe" "$work/prog/ffmpeg.exe"
# Names cmd must not take apart: blanks, %, &, ^ and letters outside ASCII
# (in the Polish OEM code page, which Wine's cmd reads batch files in).
names="plain clip.avi|blank 100% & ^caret.avi|zażółć gęślą.avi"
old_ifs=$IFS
IFS='|'
set --
for name in $names; do
  ffmpeg -v error -y -f lavfi -i testsrc=size=160x120:rate=10 -f lavfi -i sine=frequency=440:sample_rate=44100 \
    -t 1 -c:v mpeg4 -c:a pcm_s16le "$work/in/$name"
  set -- "$@" "$(winpath "$work/in/$name")"
done
IFS=$old_ifs
export LC_ALL=pl_PL.UTF-8
cli() { wine "$work/prog/clipwright-cli.exe" --lang en "$@" </dev/null; }

cli --output-dir "$(winpath "$work/cli")" "$@"
cli --format mp3 --output-dir "$(winpath "$work/cli")" "$@"
failures=0
check() { # file, expected "codec,type" lines
  got=$(ffprobe -v error -show_entries stream=codec_name,codec_type -of csv=p=0 "$1" | tr '\n' ' ')
  if [ "$got" = "$2" ]; then echo "ok: $(basename "$1"): $got"; else echo "FAILED: $1: $got, expected $2"; failures=$((failures + 1)); fi
}
IFS='|'
for name in $names; do
  base=${name%.avi}
  check "$work/cli/$base.mp4" "h264,video aac,audio "
  check "$work/cli/$base.mp3" "mp3,audio "
done
IFS=$old_ifs

echo "== exported .bat run by cmd under Wine"
cli --script "$(winpath "$work/convert.bat")" --output-dir "$(winpath "$work/bat")" "$@"
wine cmd /c "$(winpath "$work/convert.bat")" </dev/null >"$work/bat.log" 2>&1 || { cat "$work/bat.log"; failures=$((failures + 1)); }
IFS='|'
for name in $names; do
  out=${name%.avi}.mp4
  if cmp -s "$work/cli/$out" "$work/bat/$out"; then
    echo "ok: $out: identical to the CLI's run"
  else
    echo "FAILED: $out: the script's output differs from the CLI's (or is missing)"
    failures=$((failures + 1))
  fi
done
IFS=$old_ifs
unset LC_ALL

total=$((3 * 3))
echo "windows-e2e: $((total - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
