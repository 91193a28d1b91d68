#!/usr/bin/env bash
# Builds songgen in a build directory of its own (build-songgen/ at the top of
# the tree, or $SONGGEN_BUILD_DIR) and prints the program's path. With
# SONGGEN set to a program already built, only prints that.
set -euo pipefail
if [ -n "${SONGGEN:-}" ]; then
  echo "$SONGGEN"
  exit 0
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${SONGGEN_BUILD_DIR:-$root/build-songgen}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIDUV_BENCH=OFF >&2
fi
cmake --build "$build" --target songgen >&2
echo "$build/bin/songgen"
