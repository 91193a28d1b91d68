#pragma once
// Picks the melody out of a loaded MIDI file and reduces it to what the game
// plays: one note at a time, within one C-aligned window of 24 keys.
//
// The rules, in order:
// 1. Parts. Every track is split by channel into parts; channel 10 (index 9,
//    percussion) is dropped. A note start is paired with the next note end of
//    its track, channel and note; one that never ends lasts until its track's
//    end.
// 2. Choice. Each part with notes is scored (see bestPart in the .cpp):
//    note count, mean pitch against the other parts, how often a note sounds
//    alone, how many distinct pitches it uses (a drone or a two-note ostinato
//    is no tune), words in its track's name or instrument name ("melody",
//    "lead", "vocal", "voice", "right", "RH", "piano" ... count for it;
//    "bass", "drum", "chord", "pad", "left", "LH" ... against it), and in a
//    file with lyrics (or a karaoke file's text syllables: a file with an
//    "@K" tag or a "Words" track; other files' texts are chord symbols and
//    directions, which count for nothing) how many syllables fall on one of
//    its note starts, against the larger of its notes and the syllables, so
//    the part that sings the words wins over one that merely plays along.
//    Counting against a part: a mean pitch under C3 (a bass line), a General
//    MIDI bass or pad program, and most of all an unpitched-sounding program
//    (Agogo, Woodblock to Reverse Cymbal, the sound effects), which is taken
//    only when no other part can be. The best part wins; `track` picks a
//    track by hand (its best channel).
// 3. Chords. Note starts less than a 64th note apart form one chord, which
//    keeps its top note only, at the chord's first tick.
// 4. Inner voices. A note that starts while a higher note of the part still
//    sounds for at least a 16th note more is an inner voice and is dropped.
// 5. Ornaments. A note is an ornament, and is dropped, when the next note
//    starts less than a 32nd note after it and it has ended by then; a note
//    of the same pitch as the next one is a repeat and is always kept.
// 6. Range. Of the windows [12k, 12k + 24), the one that holds the most notes
//    wins (ties: fewer notes to move, then nearer middle C); every other note
//    moves by whole octaves into it.
// A note value in ticks: a quarter note is the resolution for a file that
// counts ticks per quarter note; for a time-code file it is half a second (a
// quarter note at 120 beats per minute).

#include <string>
#include <vector>

struct MidiFile;

struct MelodyNote {
    int tick = 0;      // start, absolute ticks of the source file
    int endTick = 0;   // end, after `tick`; never past the next note's start
    int note = 0;      // 0-127, inside the chosen window
    int velocity = 0;  // 1-127
};

struct MelodyReduction {
    std::vector<MelodyNote> notes;  // in time order, one at a time
    int track = -1;                 // the chosen part's track number (0-based, as the library counts)
    int channel = -1;               // and its channel, 0-15
    int windowLow = 0;              // the window's lowest key: a multiple of 12
    std::string error;              // why there is no melody; empty on success
    bool ok() const { return error.empty(); }
};

// The fewest notes a playable melody has.
inline constexpr int kMinMelodyNotes = 8;

// Reduces `file` (not changed, not kept). `track` -1 chooses by score; else
// the track with that number. Fails (with the reason in `error`) for a null
// file, a file without notes or with drums only, a `track` that does not
// exist or holds no melodic notes, and a melody of fewer than kMinMelodyNotes.
MelodyReduction reduceMelody(MidiFile* file, int track = -1);

// The 24-key window's lowest key for these notes by rule 6 (a multiple of 12,
// 0 to 96), and the note moved into [low, low + 24) by whole octaves.
int bestKeyWindow(const std::vector<int>& notes);
int foldIntoWindow(int note, int low);
