#pragma once
// Small MIDI files for the song import tests, built with the MIDI library.

#include <set>
#include <string>
#include <vector>

struct MidiFile;
struct MidiFileTrack;
struct MelodyReduction;

namespace song_fixtures {

struct Note {
    int tick;
    int length;
    int note;
    int velocity = 90;
};

// Notes `step` ticks apart from `first`, each `length` long (default: step).
std::vector<Note> line(int first, int step, const std::vector<int>& pitches, int length = -1);
// A new file: format, ticks per quarter note; a conductor track 0 with a
// tempo of `bpm` and a 4/4 time signature at tick 0.
MidiFile* newFile(int format = 1, int resolution = 480, float bpm = 120.f);
// A new track, with a track name when `name` is given.
MidiFileTrack* addTrack(MidiFile* file, const char* name = nullptr);
void addNotes(MidiFileTrack* track, int channel, const std::vector<Note>& notes);
void addMeta(MidiFileTrack* track, int tick, int number, const std::string& bytes);
// Saves and frees `file`; the full path, in a fresh directory of this test.
std::string save(MidiFile* file, const std::string& name);
// Writes raw bytes to a file there.
std::string saveBytes(const std::string& bytes, const std::string& name);
std::string readBytes(const std::string& path);
// A scratch directory of this test (under VIDUV_WRITABLE_DIR), made empty.
std::string freshDirectory(const std::string& name);

std::vector<int> pitchesOf(const MelodyReduction& melody);
// The names of the files in a directory (none when it does not exist).
std::set<std::string> filesIn(const std::string& dir);

// A format-2 file of two patterns, each from tick 0 with its own tempo (96
// ticks per quarter): track 0 at 90 beats per minute, kFirstPattern in
// quarters; track 1 at 140, kSecondPattern in eighths.
extern const std::vector<int> kFirstPattern;
extern const std::vector<int> kSecondPattern;
MidiFile* formatTwoPatterns();

}  // namespace song_fixtures
