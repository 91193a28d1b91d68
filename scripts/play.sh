#!/usr/bin/env bash
# Starts the program from a build tree. Until the game itself exists this is a
# demo of the MIDI library: it prints the melody of the first song.
set -euo pipefail
build=${1:-build}
if [ -x "$build/bin/viduv" ]; then
  exec "$build/bin/viduv" "${@:2}"
fi
song=assets/Midi/$(ls assets/Midi 2>/dev/null | head -n 1)
if [ -x "$build/bin/mididump" ] && [ -f "$song" ]; then
  echo "viduv: the game is not built yet; here is $song as the MIDI library reads it"
  VIDUV_WRITABLE_DIR=${VIDUV_WRITABLE_DIR:-$build/play-writable} "$build/bin/mididump" "$song"
  exit 0
fi
echo "viduv: nothing to play yet (no game and no song in assets/Midi)"
