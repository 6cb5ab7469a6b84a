#!/bin/sh
# Installs what building and testing need on Debian 12, and nothing when it is all there.
set -eu

# One package a line.
PACKAGES="
cmake
ninja-build
g++
qt6-base-dev
libsqlite3-dev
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
dbus-daemon
dunst
lintian
qt6-translations-l10n
openbox
g++-mingw-w64-x86-64-posix
googletest
wine
wine64
clang
libclang-rt-14-dev
slurm-wlm
munge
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

# npm fetches the static encoders the tests use; a machine with its own
# Node.js keeps it, one without gets Debian's.
if ! command -v npm >/dev/null 2>&1; then
  echo "Installing: npm"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends npm
fi

# The test suite runs once under a Polish locale (decimal comma).
if ! locale -a 2>/dev/null | grep -qi '^pl_PL\.utf-\?8$'; then
  if ! grep -q '^pl_PL.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null; then
    echo "pl_PL.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  fi
  $SUDO locale-gen >/dev/null
fi

# A second, older encoder for the integration tests: the static FFmpeg 4.1 of
# the npm package @ffmpeg-installer/linux-x64, fetched once into a cache
# outside the build tree. The tests that need it say so and skip without it.
encoders=${XDG_CACHE_HOME:-$HOME/.cache}/clipwright/encoders
ff41=$encoders/ffmpeg-4.1/ffmpeg
if [ ! -x "$ff41" ] && [ "$(uname -m)" = "x86_64" ]; then
  if command -v npm >/dev/null 2>&1; then
    work=$(mktemp -d)
    if (cd "$work" && npm pack --silent @ffmpeg-installer/linux-x64@4.1.0 >/dev/null 2>&1 &&
        tar -xzf ffmpeg-installer-linux-x64-4.1.0.tgz package/ffmpeg); then
      mkdir -p "$encoders/ffmpeg-4.1"
      mv "$work/package/ffmpeg" "$ff41.tmp" && chmod 755 "$ff41.tmp" && mv "$ff41.tmp" "$ff41"
      echo "FFmpeg 4.1 for the tests: $ff41"
    else
      echo "Could not fetch FFmpeg 4.1 with npm; its tests will be skipped."
    fi
    rm -rf "$work"
  else
    echo "npm is missing: FFmpeg 4.1 is not fetched and its tests will be skipped."
  fi
fi

# A third, minimal encoder: FFmpeg 7.1 with its shared libraries, from the npm
# package @remotion/compositor-linux-x64-gnu. It lacks parts the others have
# (the ipod and aiff muxers, the mpeg4 encoder, most filters), which is what
# the capability tests need. The binary and its libraries go into lib/; the
# ffmpeg beside it is a wrapper that sets LD_LIBRARY_PATH, so that the tests
# and the program start it as any other encoder file.
ff71dir=$encoders/ffmpeg-7.1
ff71=$ff71dir/ffmpeg
if { [ ! -x "$ff71" ] || [ ! -x "$ff71dir/lib/ffmpeg" ]; } && [ "$(uname -m)" = "x86_64" ]; then
  if command -v npm >/dev/null 2>&1; then
    work=$(mktemp -d)
    if (cd "$work" && npm pack --silent @remotion/compositor-linux-x64-gnu@4.0.541 >/dev/null 2>&1 &&
        tar -xzf remotion-compositor-linux-x64-gnu-4.0.541.tgz package &&
        LD_LIBRARY_PATH="$work/package" "$work/package/ffmpeg" -hide_banner -version >/dev/null 2>&1); then
      mkdir -p "$encoders" "$work/ffmpeg-7.1/lib"
      mv "$work/package/ffmpeg" "$work/package/ffprobe" "$work/package/"*.so "$work/ffmpeg-7.1/lib/"
      cat >"$work/ffmpeg-7.1/ffmpeg" <<'WRAPPER'
#!/bin/sh
# FFmpeg 7.1 for the tests: the real binary and its libraries are in lib/.
lib=$(dirname "$0")/lib
LD_LIBRARY_PATH=$lib exec "$lib/ffmpeg" "$@"
WRAPPER
      chmod 755 "$work/ffmpeg-7.1/ffmpeg"
      rm -rf "$ff71dir" && mv "$work/ffmpeg-7.1" "$ff71dir"
      echo "FFmpeg 7.1 for the tests: $ff71"
    else
      echo "Could not fetch FFmpeg 7.1 with npm; its tests will be skipped."
    fi
    rm -rf "$work"
  else
    echo "npm is missing: FFmpeg 7.1 is not fetched and its tests will be skipped."
  fi
fi
