#!/usr/bin/env bash
# Runs every fuzz target in BUILD/fuzz for SECONDS each, starting from its seed
# corpus (tests/fuzz/corpus/<target>/ when present). Fails when a target finds a crash.
set -euo pipefail
build=${1:-build-fuzz}
seconds=${2:-30}
shopt -s nullglob
targets=("$build"/fuzz/*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-fuzzers: no fuzz targets built"
  exit 0
fi
for t in "${targets[@]}"; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  corpus="$build/fuzz-corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "tests/fuzz/corpus/$name" ] && seeds=("tests/fuzz/corpus/$name")
  echo "run-fuzzers: $name for ${seconds}s"
  VIDUV_WRITABLE_DIR="$build/fuzz-writable/$name" \
    "$t" -max_total_time="$seconds" -print_final_stats=1 "$corpus" "${seeds[@]}" 2>&1 | tail -n 12

done
