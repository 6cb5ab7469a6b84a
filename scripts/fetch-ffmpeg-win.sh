#!/bin/sh
# Puts the Windows ffmpeg.exe 4.1 from the npm package @ffmpeg-installer/win32-x64
# into the cache (outside any build tree) and prints its path. Fetched once.
set -eu
version=4.1.0
cache=${CLIPWRIGHT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/clipwright}
dir=$cache/encoders/ffmpeg-4.1-win32
if [ ! -s "$dir/ffmpeg.exe" ]; then
  command -v npm >/dev/null || { echo "npm is needed to fetch ffmpeg.exe" >&2; exit 1; }
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && npm pack --silent "@ffmpeg-installer/win32-x64@$version" >/dev/null)
  tar -xzf "$tmp"/ffmpeg-installer-win32-x64-$version.tgz -C "$tmp" package/ffmpeg.exe
  mkdir -p "$dir"
  mv "$tmp/package/ffmpeg.exe" "$dir/ffmpeg.exe.part"
  mv "$dir/ffmpeg.exe.part" "$dir/ffmpeg.exe"
fi
echo "$dir/ffmpeg.exe"
