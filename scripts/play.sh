#!/usr/bin/env bash
# Starts the game from a build tree (make play): build/bin/viduv opens its
# window on the home scene; extra arguments go to the program.
set -euo pipefail
build=${1:-build}
if [ ! -x "$build/bin/viduv" ]; then
  echo "play: $build/bin/viduv is not built (run make build)" >&2
  exit 1
fi
exec "$build/bin/viduv" "${@:2}"
