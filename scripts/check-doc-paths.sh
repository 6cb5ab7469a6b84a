#!/bin/sh
# Fails when docs/architecture.md names a path that does not exist: every
# word in backquotes that holds a "/" is taken for a path from the top of the
# repository (a trailing "/" for a folder).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
doc="$top/docs/architecture.md"
missing=0
for p in $(grep -o '`[^` ]*/[^` ]*`' "$doc" | tr -d '`' | sort -u); do
  case "$p" in
    *'<'*|*'*'*|http*) continue ;;
  esac
  if [ ! -e "$top/$p" ]; then
    echo "docs/architecture.md names $p, which does not exist"
    missing=1
  fi
done
[ "$missing" -eq 0 ] && echo "docs/architecture.md: every path it names exists"
exit "$missing"
