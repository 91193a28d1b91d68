#!/usr/bin/env bash
# Runs every benchmark built into BUILD/bench.
set -euo pipefail
build=${1:-build}
shopt -s nullglob
for b in "$build"/bench/*_bench; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  VIDUV_WRITABLE_DIR="$build/bench-writable" "$b"
done
