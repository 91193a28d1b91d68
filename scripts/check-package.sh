#!/usr/bin/env bash
# Looks inside the Debian package that make package built (dpkg-deb -c and -f):
# the files a user needs are there under /usr, nothing else is, and the
# dependencies came from dpkg-shlibdeps.
#   check-package.sh BUILD_DIR
set -euo pipefail
build=${1:-build-package}
fail() { echo "check-package: $*" >&2; exit 1; }

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/viduv_${version}_amd64.deb
[ -f "$deb" ] || fail "$deb was not built"

contents=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|')
for f in /usr/bin/viduv /usr/share/applications/viduv.desktop /usr/share/metainfo/viduv.metainfo.xml \
         /usr/share/man/man6/viduv.6 /usr/share/icons/hicolor/48x48/apps/viduv.png \
         /usr/share/icons/hicolor/128x128/apps/viduv.png /usr/share/icons/hicolor/256x256/apps/viduv.png \
         /usr/share/viduv/res/ /usr/share/viduv/Midi/; do
  grep -qxF "$f" <<<"$contents" || fail "$f is not in the package"
done
stray=$(grep -v -e '^/$' -e '^/usr/$' -e '^/usr/bin/' -e '^/usr/share/' <<<"$contents" || true)
[ -z "$stray" ] || fail "files outside /usr/bin and /usr/share: $stray"

depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libsdl2-mixer libcurl libsqlite3 libpng libfreetype fonts-wqy-microhei; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "not an amd64 package"
echo "check-package: $deb ($(wc -l <<<"$contents") entries; Depends: $depends)"
