#pragma once
// Reads a song back with MidiFile_load and takes its melody the way the game
// does: every note start of every track, track by track, in each track's
// event order.

#include <string>
#include <vector>

namespace songgen {

struct Melody {
    int fileFormat = -1;
    int trackCount = 0;
    std::vector<int> notes;  // MIDI note numbers, in play order
    std::vector<int> ticks;  // start tick of each note
};

// Loads the file and fills the melody. Besides failing to load, it fails when
// a note start has no matching note end, or sounds on into the next note (the
// game plays one note at a time).
bool loadMelody(const std::string& path, Melody& melody, std::string& error);

// Points MidiFile_load's working copy at a scratch directory that is removed
// again when the guard ends; log lines of the library are dropped unless
// `verbose`.
class LoadScratch {
public:
    explicit LoadScratch(bool verbose);
    ~LoadScratch();
    LoadScratch(const LoadScratch&) = delete;
    LoadScratch& operator=(const LoadScratch&) = delete;

    // A fresh path inside the scratch directory.
    std::string path(const std::string& name) const;

private:
    std::string dir_;
    bool verbose_;
};

}  // namespace songgen
