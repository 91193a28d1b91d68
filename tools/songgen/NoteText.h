#pragma once
// The note text of one song: a short header, then a one-voice melody written
// as note names with octave and duration, so that a musician can read and
// correct it.
//
//   title: 小星星
//   melody: public domain: <why>          (or: original stand-in)
//   tempo: 100                            quarter notes per minute
//   resolution: 480                       ticks per quarter note
//   meter: 4/4
//   notes:
//   | C4/4 C4/4 G4/4 G4/4 | A4/4 A4/4 G4/2 |
//
// A note is a letter A-G, an optional '#' or 'b', an octave (C4 = middle C =
// MIDI note 60), '/' and a duration 1, 2, 4, 8, 16 or 32 (whole to 32nd),
// optionally followed by '.' (dotted) and 't' (triplet). "R/4" is a rest.
// '|' marks a bar line: every bar between two bar lines must be exactly one
// measure long; the first bar may be a pickup and the last may be short.
// '#' at the start of a word or line begins a comment that runs to the end of
// the line.

#include <string>
#include <string_view>
#include <vector>

namespace songgen {

struct SongNote {
    int note = 0;        // MIDI note number, 0-127
    int startTick = 0;   // from the start of the song
    int lengthTicks = 0; // written length, rests after it not included
};

struct Song {
    std::string title;
    std::string melody;  // "public domain: <why>" or "original stand-in"
    double tempo = 120.0;  // quarter notes per minute
    int resolution = 480;  // ticks per quarter note
    int meterNumerator = 4;
    int meterDenominator = 4;
    std::vector<SongNote> notes;  // in time order, never overlapping
    int endTick = 0;              // end of the last note or rest
};

// Parses a whole note text. On failure returns false and sets `error` to a
// message that starts with "line N: ".
bool parseNoteText(std::string_view text, Song& song, std::string& error);

// Note name of a MIDI note number, with sharps: 60 -> "C4", 70 -> "A#4".
std::string noteName(int note);

// The game shows a 24-key strip whose lowest key is the C at or below the
// song's lowest note; notes above it wrap by octaves. A song fits when all its
// notes lie on the strip. Returns false and explains why when the song has
// fewer than `minNotes` notes or does not fit.
bool checkPlayable(const Song& song, int minNotes, std::string& error);

}  // namespace songgen
