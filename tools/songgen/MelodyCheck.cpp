/*
 * Loads a MIDI file through the C library and flattens its note starts into two parallel lists,
 * note numbers and start ticks, while making sure that each track holds one voice. The loader
 * needs a writable directory for its working copy, so a LoadScratch must be alive before
 * loadMelody is called and must outlive that call.
 */
#include "MelodyCheck.h"

#include <cstdlib>
#include <filesystem>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "midi/MidiFile.h"

namespace songgen {

bool loadMelody(const std::string& path, Melody& melody, std::string& error) {
    melody = Melody{};
    MidiFile* file = MidiFile_load(path.c_str());
    if (!file) {
        error = path + " does not load";
        return false;
    }
    melody.fileFormat = MidiFile_getFileFormat(file);
    melody.trackCount = MidiFile_getNumberOfTracks(file);
    bool ok = true;
    for (MidiFileTrack* track = MidiFile_getFirstTrack(file); track && ok; track = MidiFileTrack_getNextTrack(track)) {
        // Reset for each track, so overlap is judged only within a track. The comparison below is
        // strict: a note that starts on the very tick where the previous one ends is accepted.
        int previousEnd = -1;
        for (MidiFileEvent* event = MidiFileTrack_getFirstEvent(track); event;
             event = MidiFileEvent_getNextEventInTrack(event)) {
            if (!MidiFileEvent_isNoteStartEvent(event)) continue;
            const int tick = MidiFileEvent_getTick(event);
            const int note = MidiFileNoteStartEvent_getNote(event);
            MidiFileEvent* end = MidiFileNoteStartEvent_getNoteEndEvent(event);
            if (!end) {
                error = path + ": the note at tick " + std::to_string(tick) + " never ends";
                ok = false;
                break;
            }
            if (tick < previousEnd) {
                error = path + ": the note at tick " + std::to_string(tick) + " starts before the one before it ends";
                ok = false;
                break;
            }
            previousEnd = MidiFileEvent_getTick(end);
            melody.notes.push_back(note);
            melody.ticks.push_back(tick);
        }
    }
    MidiFile_free(file);
    return ok;
}

LoadScratch::LoadScratch(bool verbose) : verbose_(verbose) {
    std::string pattern = (std::filesystem::temp_directory_path() / "songgen-XXXXXX").string();
    // mkdtemp replaces the X's in place, so the pattern holds the real directory name only after
    // it succeeds.
    if (mkdtemp(pattern.data())) dir_ = pattern;
    engine::FileUtils::getInstance()->setWritablePath(dir_);
    if (!verbose_) engine::setLogSink([](const std::string&) {});
}

LoadScratch::~LoadScratch() {
    if (!verbose_) engine::setLogSink({});
    // The path goes back to empty, not to the value it had before the guard, so guards must not be
    // nested.
    engine::FileUtils::getInstance()->setWritablePath("");
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::string LoadScratch::path(const std::string& name) const {
    return (std::filesystem::path(dir_) / name).string();
}

}  // namespace songgen
