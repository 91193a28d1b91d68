#!/usr/bin/env bash
# Installs a build tree into a temporary prefix and checks what a user gets:
# the program, its package, the menu entry, the icons, the metadata and the
# man page; that the metadata pass their validators; that the installed
# program runs from there (no build path inside it, none looked at).
#   check-install.sh BUILD_DIR SCRATCH_DIR
# The validators (desktop-file-utils, appstream) are needed under CI=true and
# skipped with a note elsewhere.
set -euo pipefail
build=$1
scratch=$2
rm -rf "$scratch"
mkdir -p "$scratch"
prefix=$scratch/prefix
fail() { echo "check-install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/viduv share/viduv/res share/viduv/Midi share/applications/viduv.desktop \
         share/metainfo/viduv.metainfo.xml share/man/man6/viduv.6 \
         share/icons/hicolor/48x48/apps/viduv.png share/icons/hicolor/128x128/apps/viduv.png \
         share/icons/hicolor/256x256/apps/viduv.png; do
  [ -e "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/viduv" ] || fail "bin/viduv is not executable"

validate() {
  local tool=$1; shift
  if command -v "$tool" >/dev/null; then
    "$tool" "$@" || fail "$tool $* failed"
  elif [ "${CI:-}" = true ]; then
    fail "$tool is missing (scripts/install-deps.sh installs it)"
  else
    echo "check-install: $tool not installed; not checked"
  fi
}
validate desktop-file-validate "$prefix/share/applications/viduv.desktop"
validate appstreamcli validate --no-net "$prefix/share/metainfo/viduv.metainfo.xml"

# Every flag of the usage text is in the man page.
for flag in $("$prefix/bin/viduv" --help | grep -o -- '--[a-z][a-z-]*' | sort -u); do
  needle=$(printf '%s' "$flag" | sed 's/-/\\-/g')  # roff writes --song as \-\-song
  grep -qF -- "$needle" "$prefix/share/man/man6/viduv.6" || fail "the man page lacks $flag"
done

# No path of the source or build tree is inside the installed program. Its
# debug sections are left out, as the package strips them: clang names lambdas
# there by their source path, which -ffile-prefix-map does not reach.
source_dir=$(cd "$(dirname "$0")/.." && pwd)
stripped=$(mktemp)
strip --strip-debug -o "$stripped" "$prefix/bin/viduv"
if strings "$stripped" | grep -F -e "$source_dir" -e "$(cd "$build" && pwd)"; then
  rm -f "$stripped"
  fail "bin/viduv holds a path of the build machine"
fi
rm -f "$stripped"

version=$("$prefix/bin/viduv" --version) || fail "--version failed"
[[ $version =~ ^viduv\ [0-9]+(\.[0-9]+)+$ ]] || fail "--version printed '$version'"

# The installed program finds its package beside itself, even when the build
# tree's package is gone from view.
log=$scratch/run.log
env -u VIDUV_ASSETS -u DISPLAY -u WAYLAND_DISPLAY VIDUV_WRITABLE_DIR="$scratch/writable" \
  XDG_CACHE_HOME="$scratch/cache" "$prefix/bin/viduv" --headless --frames 60 2>"$log" ||
  fail "the installed program failed: $(cat "$log")"
grep -q "resources from $prefix/share/viduv/" "$log" || fail "the package was not found beside the program: $(cat "$log")"
echo "check-install: $prefix checked"
