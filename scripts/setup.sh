#!/bin/sh
# Installs what building and testing need on Debian 12, and nothing when it is all there.
set -eu

# One package a line.
PACKAGES="
cmake
ninja-build
g++
qt6-base-dev
libgtest-dev
libgmock-dev
libbenchmark-dev
ffmpeg
xvfb
xauth
fonts-dejavu-core
desktop-file-utils
locales
xdotool
appstream
dpkg-dev
file
shared-mime-info
clang-format
"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if [ -n "$missing" ]; then
  echo "Installing:$missing"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends $missing
fi

# The test suite runs once under a Polish locale (decimal comma).
if ! locale -a 2>/dev/null | grep -qi '^pl_PL\.utf-\?8$'; then
  if ! grep -q '^pl_PL.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo "pl_PL.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi
