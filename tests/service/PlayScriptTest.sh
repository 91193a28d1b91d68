#!/usr/bin/env bash
# make play's script: the game starts pointed at the notices service, which
# stops when the game ends; a service that cannot start leaves the game to
# start without it.
#   PlayScriptTest.sh SOURCE_DIR BUILD_DIR SCRATCH_DIR
set -euo pipefail
root=$1 build=$2 scratch=$3
rm -rf "$scratch"
mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }
# The game's requests and frame count are debug lines.
export VIDUV_LOG=debug

# With the service.
export VIDUV_SERVICE_STATE="$scratch/state"
VIDUV_WRITABLE_DIR="$scratch/w1" bash "$root/scripts/play.sh" "$build" --headless --frames 30 >"$scratch/play.log" 2>&1 ||
  { rc=$?; cat "$scratch/play.log"; fail "play.sh exited with $rc"; }
url=$(sed -n 's/^play: notices service at \(http:[^ ]*\)$/\1/p' "$scratch/play.log")
[ -n "$url" ] || { cat "$scratch/play.log"; fail "no service started"; }
grep -qF "urlStr = $url/ad/popup" "$scratch/play.log" || fail "the game did not ask $url for its notices"
grep -q '^viduv: 30 headless frames' "$scratch/play.log" || fail "the game did not run"
grep -q '^viduv-service: stopped$' "$VIDUV_SERVICE_STATE/serve.log" || fail "the service was not stopped"
[ "$("$build/bin/viduv-service" admin --db "$VIDUV_SERVICE_STATE/demo.db" list-notices | wc -l)" -eq 2 ] ||
  fail "the demo database does not hold two notices"
[ -z "$("$build/bin/viduv-service" admin --db "$VIDUV_SERVICE_STATE/demo.db" list-updates)" ] ||
  fail "the demo database offers an update"

# A service that cannot start: the game starts anyway, with its own addresses.
mkdir -p "$scratch/fake/bin"
ln -s "$build/bin/viduv" "$scratch/fake/bin/viduv"
printf '#!/bin/sh\n[ "$1" = serve ] && { echo "cannot listen" >&2; exit 1; }\nexec "%s" "$@"\n' \
  "$build/bin/viduv-service" >"$scratch/fake/bin/viduv-service"
chmod +x "$scratch/fake/bin/viduv-service"
export VIDUV_SERVICE_STATE="$scratch/state-fake"
VIDUV_WRITABLE_DIR="$scratch/w2" bash "$root/scripts/play.sh" "$scratch/fake" --headless --frames 30 >"$scratch/fake.log" 2>&1 ||
  { rc=$?; cat "$scratch/fake.log"; fail "play.sh exited with $rc without the service"; }
grep -q 'the notices service did not start; the game runs without notices' "$scratch/fake.log" ||
  fail "no word that the service did not start"
grep -q '^viduv: 30 headless frames' "$scratch/fake.log" || { cat "$scratch/fake.log"; fail "the game did not run"; }
echo "play script: 2 passed, 0 failed"
