#!/bin/sh
# Installs a build into a scratch DESTDIR under /usr and checks the installed
# tree as a desktop sees it: the program, its desktop entry, icon and AppStream
# metainfo, the validators' verdicts, and the installed program starting on
# the offscreen platform with --version, and started for real: its settings go
# to the user's configuration directory, never beside the installed program;
# the command line with its manual page and completion, run without a display.
# Usage: install_test.sh BUILD_DIR
set -eu
. "$(dirname "$0")/lib.sh"
trap 'rm -rf "$tmp"' EXIT

DESTDIR="$tmp/stage" cmake --install "$build" --prefix /usr >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log" >&2; fail "cmake --install"; }
usr=$tmp/stage/usr
desktop=$usr/share/applications/$app_id.desktop
metainfo=$usr/share/metainfo/$app_id.metainfo.xml

[ -x "$usr/bin/clipwright" ] || fail "no executable bin/clipwright"
[ -f "$desktop" ] || fail "no desktop entry $app_id.desktop"
[ -f "$metainfo" ] || fail "no metainfo $app_id.metainfo.xml"
icon=$(sed -n 's/^Icon=//p' "$desktop")
[ -n "$icon" ] || fail "desktop entry names no icon"
[ -f "$usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon $icon.svg"
for n in 16 32 48 64 128 256; do
  png=$usr/share/icons/hicolor/${n}x$n/apps/$icon.png
  [ -f "$png" ] || fail "no ${n}x$n icon"
  # A PNG's width and height are big-endian words at bytes 16 and 20.
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $3 * 256 + $4 "x" $7 * 256 + $8}')
  [ "$size" = "${n}x$n" ] || fail "${n}x$n icon is $size"
done

desktop-file-validate "$desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$metainfo" >"$tmp/as.log" 2>&1 || { cat "$tmp/as.log" >&2; fail "appstreamcli validate"; }

grep -qx 'Exec=clipwright %F' "$desktop" || fail "Exec is not 'clipwright %F'"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "metainfo does not launch the installed desktop entry"
grep -q "<release version=\"$version\"" "$metainfo" || fail "metainfo release is not $version"
grep -q '<screenshot' "$metainfo" || fail "metainfo has no screenshot"

# The installed program, with settings kept out of the real home.
out=$(HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=offscreen \
      timeout 30 "$usr/bin/clipwright" --version 2>"$tmp/err") || { cat "$tmp/err" >&2; fail "--version failed"; }
has_version "$out" || fail "--version printed '$out', not version $version"
# A real start and a closing by SIGTERM (the program closes its window as the
# user would and saves its settings); the report file says when it is up.
home=$tmp/home
mkdir -p "$home"
ls "$usr/bin" >"$tmp/bin-before"
env -u XDG_CONFIG_HOME HOME="$home" QT_QPA_PLATFORM=offscreen CLIPWRIGHT_TEST_REPORT="$tmp/report" \
  "$usr/bin/clipwright" >"$tmp/run.log" 2>&1 &
pid=$!
waited=0
until [ "$(head -n1 "$tmp/report" 2>/dev/null)" = shown ]; do
  if [ $waited -ge 300 ] || ! kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null || true
    cat "$tmp/run.log" >&2
    fail "the installed program did not show its window"
  fi
  sleep 0.1
  waited=$((waited + 1))
done
kill -TERM "$pid"
# A child that ended stays a zombie until waited for: the report tells it ended.
waited=0
while kill -0 "$pid" 2>/dev/null && [ "$(head -n1 "$tmp/report" 2>/dev/null)" != closed ]; do
  [ $waited -lt 300 ] || { kill -KILL "$pid"; fail "the installed program did not end on SIGTERM"; }
  sleep 0.1
  waited=$((waited + 1))
done
wait "$pid" || { cat "$tmp/run.log" >&2; fail "the installed program did not end cleanly on SIGTERM"; }
config=$home/.config/clipwright
[ -f "$config/clipwright.ini" ] || fail "no settings file in $config"
[ -f "$config/profiles/__Last.ini" ] || fail "no last-session profile in $config/profiles"
grep -q "^OutDir=$home\$" "$config/clipwright.ini" || fail "the own output directory is not the home directory"
ls "$usr/bin" | diff "$tmp/bin-before" - >&2 || fail "files written beside the installed program"

# The command line: its manual page and completion, and a run without a display.
cli=$usr/bin/clipwright-cli
[ -x "$cli" ] || fail "no executable bin/clipwright-cli"
for page in clipwright-cli.1.gz clipwright.1.gz; do
  [ -f "$usr/share/man/man1/$page" ] || fail "no manual page $page"
  man -l "$usr/share/man/man1/$page" >/dev/null 2>&1 || fail "the manual page $page does not format"
done
completion=$usr/share/bash-completion/completions/clipwright-cli
[ -f "$completion" ] || fail "no bash completion for clipwright-cli"
bash -c ". '$completion' && complete -p clipwright-cli" >/dev/null || fail "the completion does not load"
cli_out=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$tmp/home" timeout 30 "$cli" --version 2>"$tmp/err") ||
  { cat "$tmp/err" >&2; fail "clipwright-cli --version failed"; }
has_version "$cli_out" || fail "clipwright-cli --version printed '$cli_out', not version $version"
preview=$(env -u DISPLAY -u WAYLAND_DISPLAY HOME="$tmp/home" timeout 30 "$cli" --dry-run --format mp3 \
  --dialect modern 2>"$tmp/err") || { cat "$tmp/err" >&2; fail "clipwright-cli --dry-run failed"; }
case $preview in "-y -i <input_file> -vn "*) ;; *) fail "clipwright-cli --dry-run printed '$preview'" ;; esac
ls "$usr/bin" | diff "$tmp/bin-before" - >&2 || fail "files written beside the installed programs"

echo "install test passed: $(echo "$out" | head -n1)"
