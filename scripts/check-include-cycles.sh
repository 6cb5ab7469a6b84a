#!/bin/sh
# Fails when the folders of src/core include each other in a cycle: every
# folder may use only the folders below it, so each can be read, tested and
# moved without the ones above.
set -eu
core=$(cd "$(dirname "$0")/../src/core" && pwd)
edges=$(cd "$core" && grep -rHo '^#include "[A-Za-z_]*/' --include='*.h' --include='*.cpp' . |
  sed 's|^\./\([^/]*\)/[^:]*:#include "\([^/]*\)/$|\1 \2|' | awk '$1 != $2' | sort -u)
# tsort reports a cycle on stderr and still orders the rest.
if ! out=$(printf '%s\n' "$edges" | tsort 2>&1 >/dev/null) || [ -n "$out" ]; then
  echo "src/core has an include cycle between its folders:" >&2
  printf '%s\n' "$out" >&2
  printf 'folder edges:\n%s\n' "$edges" >&2
  exit 1
fi
echo "src/core: no include cycle between folders"
