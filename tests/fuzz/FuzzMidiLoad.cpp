// Fuzzes MidiFile_load: any bytes must load or fail without reading outside
// the file, and a loaded file must keep the list invariants, convert times,
// and save and load again.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "midi/MidiFile.h"

namespace {

// Both paths are set once in LLVMFuzzerInitialize and used again for each input, so a run
// overwrites the files of the run before.
std::string inputPath;
std::string savedPath;

// Aborts rather than using assert, so a broken rule still stops the fuzzer on that input when
// NDEBUG is defined.
void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_midi_load: %s\n", what);
        std::abort();
    }
}

// Walks both kinds of list and checks links, order and counts.
void checkLists(MidiFile* file) {
    long inTracks = 0;
    int number = 0;
    for (MidiFileTrack* t = MidiFile_getFirstTrack(file); t; t = MidiFileTrack_getNextTrack(t), ++number) {
        check(MidiFileTrack_getNumber(t) == number, "track numbers");
        MidiFileEvent* previous = nullptr;
        for (MidiFileEvent* e = MidiFileTrack_getFirstEvent(t); e; e = MidiFileEvent_getNextEventInTrack(e)) {
            // `previous` starts at null for each track, so the first event must have no back link
            // and each later one must point to the event just visited.
            check(MidiFileEvent_getPreviousEventInTrack(e) == previous, "track links");
            // Equal ticks are allowed: 0, 10, 10 passes and 0, 10, 5 fails.
            check(previous == nullptr || MidiFileEvent_getTick(previous) <= MidiFileEvent_getTick(e), "track order");
            check(MidiFileEvent_getTrack(e) == t, "event's track");
            previous = e;
            ++inTracks;
        }
        // `previous` is the last event here; a track without events leaves it null and has no end
        // tick to compare.
        check(previous == nullptr || MidiFileTrack_getEndTick(t) >= MidiFileEvent_getTick(previous), "end tick");
    }
    check(number == MidiFile_getNumberOfTracks(file), "number of tracks");
    long inFile = 0;
    MidiFileEvent* previous = nullptr;
    for (MidiFileEvent* e = MidiFile_getFirstEvent(file); e; e = MidiFileEvent_getNextEventInFile(e)) {
        check(MidiFileEvent_getPreviousEventInFile(e) == previous, "file links");
        check(previous == nullptr || MidiFileEvent_getTick(previous) <= MidiFileEvent_getTick(e), "file order");
        previous = e;
        ++inFile;
    }
    // Only the totals are compared: tracks of 3 and 2 events need 5 in the file list.
    check(inFile == inTracks, "file list and track lists hold the same events");
}

// The converted values are dropped, because a round trip need not give back the same tick; what
// counts is that each call returns.
void exerciseConversions(MidiFile* file) {
    // Stopping after eight events keeps the cost of one input small.
    int seen = 0;
    for (MidiFileEvent* e = MidiFile_getFirstEvent(file); e && seen < 8; e = MidiFileEvent_getNextEventInFile(e)) {
        const int tick = MidiFileEvent_getTick(e);
        MidiFile_getTickFromBeat(file, MidiFile_getBeatFromTick(file, tick));
        MidiFile_getTickFromTime(file, MidiFile_getTimeFromTick(file, tick));
        // The text getters can give null, so only a real string is passed on to the matching
        // parser.
        if (const char* s = MidiFile_getMeasureBeatStringFromTick(file, tick)) MidiFile_getTickFromMeasureBeatString(file, s);
        if (const char* s = MidiFile_getMeasureBeatTickStringFromTick(file, tick)) {
            MidiFile_getTickFromMeasureBeatTickString(file, s);
        }
        if (const char* s = MidiFile_getHourMinuteSecondFrameStringFromTick(file, tick)) {
            MidiFile_getTickFromHourMinuteSecondFrameString(file, s);
        }
        // These three getters are called on events of whatever type comes along, so they have to
        // cope with an event that is not of their kind.
        MidiFileTempoEvent_getTempo(e);
        MidiFileTimeSignatureEvent_getDenominator(e);
        MidiFileNoteStartEvent_getNoteEndEvent(e);
        if (MidiFileEvent_isMarkerEvent(e)) MidiFile_getTickFromMarker(file, MidiFileMarkerEvent_getText(e));
        ++seen;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});
    // Low enough that fuzzed inputs reach the load event limit too (a saved
    // file holds the events it was loaded with, so it loads again).
    MidiFile_setLoadEventLimit(256);
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath();
    inputPath = dir + "fuzz-input.mid";
    savedPath = dir + "fuzz-saved.mid";
    return 0;
}

// The bytes go through a real file because MidiFile_load takes a path. An input it refuses is a
// normal result and ends the run; one it accepts must pass the list checks, save, load again and
// pass the same checks.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* out = std::fopen(inputPath.c_str(), "wb");
    if (out == nullptr) return 0;
    // With no bytes the write is skipped, but opening with "wb" has already left an empty file, so
    // the loader sees an empty input and not the previous one.
    if (size > 0) std::fwrite(data, 1, size, out);
    std::fclose(out);

    MidiFile* file = MidiFile_load(inputPath.c_str());
    if (file == nullptr) return 0;
    checkLists(file);
    exerciseConversions(file);
    check(MidiFile_save(file, savedPath.c_str()) == 0, "save");
    MidiFile* again = MidiFile_load(savedPath.c_str());
    check(again != nullptr, "a saved file loads");
    checkLists(again);
    // Of the two loads only the number of tracks is compared; events may differ without failing
    // here.
    check(MidiFile_getNumberOfTracks(again) == MidiFile_getNumberOfTracks(file), "tracks survive a save");
    MidiFile_free(again);
    MidiFile_free(file);
    return 0;
}
