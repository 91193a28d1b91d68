/*
 * Builds a MIDI file in memory with the C library and saves it as the last step, so a refused
 * event leaves the output path untouched. Both writers follow the same order: create the file and
 * its single track, write the head events at tick 0, add the notes, set the track's end, save. A
 * FileGuard owns the file on every way out, and the track pointer is used only while that guard
 * lives.
 */
#include "SongWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "midi/MidiFile.h"

namespace songgen {
namespace {

constexpr int kChannel = 0;
constexpr int kPiano = 0;  // General MIDI program 1, acoustic grand piano
constexpr int kVelocity = 96;
constexpr int kTrackNameMeta = 3;

// Frees the file however the writer leaves.
struct FileGuard {
    MidiFile* file;
    ~FileGuard() { MidiFile_free(file); }
};

// Puts the name, tempo, meter and instrument at tick 0, ahead of the notes. The || chain stops at
// the first event the library refuses.
bool writeHead(MidiFileTrack* track, const std::string& name, double tempo, int numerator, int denominator,
               std::string& error) {
    // The library copies the bytes it is given.
    std::vector<unsigned char> bytes(name.begin(), name.end());
    if (!MidiFileTrack_createMetaEvent(track, 0, kTrackNameMeta, static_cast<int>(bytes.size()), bytes.data()) ||
        !MidiFileTrack_createTempoEvent(track, 0, static_cast<float>(tempo)) ||
        !MidiFileTrack_createTimeSignatureEvent(track, 0, numerator, denominator) ||
        !MidiFileTrack_createProgramChangeEvent(track, 0, kChannel, kPiano)) {
        error = "the MIDI library refused a header event";
        return false;
    }
    return true;
}

bool save(MidiFile* file, const std::string& path, std::string& error) {
    // The library's save returns 0 on success, unlike the create calls, whose null result means
    // failure.
    if (MidiFile_save(file, path.c_str()) != 0) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

bool writeSong(const Song& song, const std::string& path, std::string& error) {
    FileGuard guard{MidiFile_new(0, 0, song.resolution)};
    MidiFileTrack* track = MidiFile_createTrack(guard.file);
    if (!guard.file || !track) {
        error = "the MIDI library could not make a file";
        return false;
    }
    if (!writeHead(track, song.title, song.tempo, song.meterNumerator, song.meterDenominator, error)) {
        return false;
    }
    // A short gap before the next note keeps repeated notes apart and makes
    // every note end strictly before the next one starts.
    const int maxGap = std::max(1, song.resolution / 8);
    for (const SongNote& n : song.notes) {
        // An eighth of the note, within limits. At resolution 480 the cap is 60 ticks: a quarter
        // ends at 420 of 480, a half at 900 of 960, and a 32nd gives up 7 of its 60. The lower
        // limit of 1 still leaves a gap after notes shorter than 8 ticks.
        const int gap = std::clamp(n.lengthTicks / 8, 1, maxGap);
        const int endTick = n.startTick + n.lengthTicks - gap;
        if (!MidiFileTrack_createNoteStartAndEndEvents(track, n.startTick, endTick, kChannel, n.note,
                                                       kVelocity, 0)) {
            error = "the MIDI library refused note " + noteName(n.note) + " at tick " +
                    std::to_string(n.startTick);
            return false;
        }
    }
    // Set explicitly because the last note off comes before the written end, and a closing rest
    // has no event of its own.
    if (MidiFileTrack_setEndTick(track, song.endTick) != 0) {
        error = "the MIDI library refused the end of the track";
        return false;
    }
    return save(guard.file, path, error);
}

bool writeTone(int note, double holdSeconds, double totalSeconds, const std::string& path,
               std::string& error) {
    constexpr int kResolution = 480;
    constexpr double kTempo = 120.0;  // two quarter notes per second
    // At this tempo a second is 960 ticks, so holding for 1.2 s gives 1152 and a total of 2 s
    // gives 1920. The total should not be shorter than the hold, or the track would end before its
    // note.
    const auto ticks = [](double seconds) { return static_cast<int>(std::lround(seconds * kResolution * kTempo / 60.0)); };
    FileGuard guard{MidiFile_new(0, 0, kResolution)};
    MidiFileTrack* track = MidiFile_createTrack(guard.file);
    if (!guard.file || !track) {
        error = "the MIDI library could not make a file";
        return false;
    }
    if (!writeHead(track, "piano " + std::to_string(note), kTempo, 4, 4, error)) return false;
    if (!MidiFileTrack_createNoteStartAndEndEvents(track, 0, ticks(holdSeconds), kChannel, note, 100, 0) ||
        MidiFileTrack_setEndTick(track, ticks(totalSeconds)) != 0) {
        error = "the MIDI library refused the note";
        return false;
    }
    return save(guard.file, path, error);
}

}  // namespace songgen
