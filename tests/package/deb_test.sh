#!/bin/sh
# Builds the Debian package of a build with CPack and checks it: its files
# (dpkg-deb -c), its fields and dependencies (dpkg-deb -I) and what lintian
# says (any error fails; lintian is required). Run as root it
# also installs the package with apt-get, starts the installed program with
# --version, removes the package and checks that nothing of it is left.
# Usage: deb_test.sh BUILD_DIR
set -eu
. "$(dirname "$0")/lib.sh"
installed_by_us=""
cleanup() {
  if [ -n "$installed_by_us" ]; then
    apt-get remove -y -qq -o DPkg::Lock::Timeout=300 clipwright >/dev/null 2>&1 || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

(cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out") >"$tmp/cpack.log" 2>&1 ||
  { cat "$tmp/cpack.log" >&2; fail "cpack -G DEB"; }
set -- "$tmp"/out/clipwright_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "cpack made no single clipwright_*.deb"
deb=$1

dpkg-deb -c "$deb" >"$tmp/contents"
for f in usr/bin/clipwright usr/share/doc/clipwright/copyright usr/share/doc/clipwright/changelog.gz \
         usr/share/man/man1/clipwright.1.gz usr/share/man/man1/clipwright-cli.1.gz \
         "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
         usr/share/icons/hicolor/scalable/apps/clipwright.svg usr/share/icons/hicolor/48x48/apps/clipwright.png; do
  grep -q " \./$f\$" "$tmp/contents" || fail "package lacks /$f"
done
awk '{print $6}' "$tmp/contents" | grep -v '^\./usr/' | grep -v '^\./$' >"$tmp/outside" &&
  fail "package puts files outside /usr: $(cat "$tmp/outside")"
grep -q ' \./usr/local/' "$tmp/contents" && fail "package installs into /usr/local"
grep '^-' "$tmp/contents" | grep -v ' root/root ' >"$tmp/owners" && fail "files not owned by root: $(cat "$tmp/owners")"

dpkg-deb -I "$deb" >"$tmp/info"
field() { sed -n "s/^ $1: //p" "$tmp/info"; }
[ "$(field Package)" = clipwright ] || fail "Package is '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is '$(field Architecture)'"
depends=$(field Depends)
# ffmpeg and SQLite by hand; the libraries found by dpkg-shlibdeps, with versions.
for dep in ffmpeg libsqlite3-0 'libc6 (>=' 'libstdc++6 (>=' 'libqt6widgets6 (>=' 'libqt6core6 (>='; do
  case ", $depends" in *", $dep"*) ;; *) fail "Depends lacks '$dep': $depends" ;; esac
done
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh installs it)"
# lintian warns when run as root, which the package test may be.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$tmp/lintian" 2>&1 ||
  { grep -v 'root privileges' "$tmp/lintian" >&2; fail "lintian reports errors on the package"; }
grep -v 'root privileges' "$tmp/lintian" || true
echo "package contents and fields checked: $(basename "$deb")"
echo "  Depends: $depends"

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "not root: installing with apt-get skipped"
  exit 0
fi
# Builds of other checkouts on this machine run the same steps: one at a time.
exec 9>/var/lock/clipwright-deb-test.lock
flock -w 600 9 || fail "another package test holds the lock"
if dpkg-query -W -f='${Status}' clipwright 2>/dev/null | grep -q 'ok installed'; then
  echo "a clipwright package is installed on this machine already: installing with apt-get skipped"
  exit 0
fi

installed_by_us=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 \
  "$deb" >"$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log" >&2; fail "apt-get install ./$(basename "$deb")"; }
[ -f "/usr/share/applications/$app_id.desktop" ] || fail "no menu entry after installing"
out=$(HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" QT_QPA_PLATFORM=offscreen \
      timeout 30 clipwright --version 2>"$tmp/err") || { cat "$tmp/err" >&2; fail "installed clipwright --version"; }
has_version "$out" || fail "installed clipwright --version printed '$out'"
[ "$(command -v clipwright)" = /usr/bin/clipwright ] || fail "clipwright on PATH is $(command -v clipwright)"

DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq -o DPkg::Lock::Timeout=300 clipwright >"$tmp/apt.log" 2>&1 ||
  { cat "$tmp/apt.log" >&2; fail "apt-get remove clipwright"; }
installed_by_us=""
if dpkg-query -W -f='${Status}\n' clipwright 2>/dev/null | grep -v 'not-installed' | grep -q .; then
  fail "dpkg still knows the package: $(dpkg-query -W -f='${Status}' clipwright)"
fi
grep '^-' "$tmp/contents" | awk '{print substr($6, 2)}' | while read -r f; do
  [ ! -e "$f" ] || fail "$f left behind after apt-get remove"
done
echo "installed with apt-get, ran '$(echo "$out" | head -n1)', removed without a trace"
