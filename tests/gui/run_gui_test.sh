#!/bin/sh
# Runs one GUI test program on the offscreen platform unless the caller chose
# another one (the CI run under Xvfb sets QT_QPA_PLATFORM=xcb).
: "${QT_QPA_PLATFORM:=offscreen}"
export QT_QPA_PLATFORM
exec "$@"
