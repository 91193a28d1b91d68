#!/usr/bin/env bash
# Regenerates assets/Midi/ from the note texts in tools/songgen/songs/: one
# Standard MIDI File per text, of the same name. songgen refuses a text whose
# bars do not add up, whose melody is shorter than 16 notes or does not fit the
# game's 24-key strip, and checks each written file by loading it back. Then
# the whole set is compared with the song catalogue. The output depends only
# on the texts.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
songgen=$(bash "$here/build.sh")
out="$root/assets/Midi"
mkdir -p "$out"
rm -f "$out"/*.mid
for text in "$here"/songs/*.txt; do
  "$songgen" "$text" "$out/$(basename "${text%.txt}").mid"
done
"$songgen" --compare "$here/songs" "$out"
