#!/bin/sh
# Fails when a conditional on the operating system (#ifdef _WIN32, #if
# defined(__linux__), #ifndef _WIN32 ...) appears in src/ outside a platform/
# folder: the system's part of a unit lives in its platform/posix or
# platform/win32 folder behind the unit's own header, so that both systems
# read the same shared code. Prints each offending file and line.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
macros='_WIN32|_WIN64|WIN32|__MINGW32__|__MINGW64__|__CYGWIN__|_MSC_VER|__linux__|__linux|__unix__|__unix|__APPLE__|__FreeBSD__'
pattern="^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif|elifdef|elifndef)([^A-Za-z0-9_].*)?(^|[^A-Za-z0-9_])($macros)([^A-Za-z0-9_]|\$)"
# /dev/null makes grep name the file even when find hands it only one.
found=$(find src -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.cpp' \
  -o -name '*.in' \) ! -path '*/platform/*' -exec grep -nE "$pattern" /dev/null {} + || true)
if [ -n "$found" ]; then
  printf '%s\n' "$found" >&2
  echo "a system conditional outside a platform/ folder: move that part to the unit's platform/posix and platform/win32 files" >&2
  exit 1
fi
echo "src: no system conditional outside the platform folders"
