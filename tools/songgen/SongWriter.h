#pragma once
// Writes note texts out as Standard MIDI Files with our MIDI library.

#include <string>

#include "NoteText.h"

namespace songgen {

// Format 0, one track: track name (the title), tempo, meter, program 0 (piano)
// on channel 0, then each note as a note on (velocity 96) and a note off a
// little before the next note, so notes never overlap. The track ends with the
// last note or rest. False, with a reason, when the library refuses an event
// or the file cannot be written.
bool writeSong(const Song& song, const std::string& path, std::string& error);

// One piano note for rendering a sample: held for `holdSeconds`, with the
// track running on to `totalSeconds` so the release is heard.
bool writeTone(int note, double holdSeconds, double totalSeconds, const std::string& path,
               std::string& error);

}  // namespace songgen
