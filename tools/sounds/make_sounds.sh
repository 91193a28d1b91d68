#!/usr/bin/env bash
# Renders the game's sound samples into assets/Audio/:
#   piano_N.mp3  for every note number N that a song uses and for 50 to 70
#                (the notes preloaded at start-up): one note of General MIDI
#                piano (program 0) from the Fluid R3 soundfont, rendered by
#                fluidsynth at gain 2.0, mixed to mono, cut to 1.5 s with a
#                short fade, encoded by lame at 64 kbps mono.
#   error.mp3    a short low buzz for a wrong tile: two detuned square waves
#                beating against each other, softened by a low-pass filter.
# Then every sample is checked for length, level and (piano) pitch.
# Needs: fluidsynth, fluid-soundfont-gm, sox, libsox-fmt-mp3, lame,
# python3-numpy (tools/install-tool-deps.sh installs them) and songgen, which
# writes the one-note MIDI files and lists the songs' notes.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
soundfont=/usr/share/sounds/sf2/FluidR3_GM.sf2
seconds=1.5
fade=0.3
out="$root/assets/Audio"

songgen=$(bash "$root/tools/songgen/build.sh")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

notes=$( { "$songgen" --notes "$root"/tools/songgen/songs/*.txt | tr ' ' '\n'; seq 50 70; } | sort -n | uniq)

checks=()
rm -f "$out"/piano_*.mp3
for n in $notes; do
  "$songgen" --tone "$n" "$work/tone.mid"
  # Reverb and chorus off: a dry, repeatable note; the tail is the piano's own.
  fluidsynth -n -i -q -g 2.0 -r 44100 -R 0 -C 0 -F "$work/tone.wav" "$soundfont" "$work/tone.mid" >/dev/null
  sox -R "$work/tone.wav" -c 1 "$work/mono.wav" trim 0 "$seconds" fade t 0.005 "$seconds" "$fade"
  lame --quiet --noreplaygain -m m -b 64 --cbr --resample 44.1 "$work/mono.wav" "$out/piano_$n.mp3"
  checks+=("$out/piano_$n.mp3:$n")
done

sox -R -n -r 44100 -c 1 "$work/error.wav" synth 0.35 square 110 square 116.5 remix 1,2 \
  gain -8 lowpass 1400 fade t 0.005 0.35 0.12
lame --quiet --noreplaygain -m m -b 64 --cbr --resample 44.1 "$work/error.wav" "$out/error.mp3"

echo "rendered $(wc -w <<<"$notes") piano samples ($(tr '\n' ' ' <<<"$notes")) and error.mp3"
/usr/bin/python3 "$here/check_samples.py" "$seconds" "${checks[@]}"
/usr/bin/python3 "$here/check_samples.py" 0.35 "$out/error.mp3:-"
