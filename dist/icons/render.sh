#!/bin/sh
# Renders the PNG sizes of the icon from its SVG (needs rsvg-convert, package
# librsvg2-bin); the PNGs are committed so that building needs no renderer.
set -eu
cd "$(dirname "$0")/hicolor"
for n in 16 24 32 48 64 128 256; do
  mkdir -p "${n}x${n}/apps"
  rsvg-convert -w "$n" -h "$n" scalable/apps/clipwright.svg -o "${n}x${n}/apps/clipwright.png"
done
