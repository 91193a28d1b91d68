// The object model: files, tracks, events, their order rules and accessors.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MidiTestSupport.h"
#include "midi/MidiFile.h"

using miditest::checkInvariants;
using miditest::describeEvents;
using miditest::describeTrack;

namespace {

// Frees the file when the scope ends, which also covers the early return of a failed ASSERT. A
// holder must stay the only owner: a copy would free the same file twice.
struct FileHolder {
    MidiFile* file;
    explicit FileHolder(MidiFile* f) : file(f) {}
    ~FileHolder() { MidiFile_free(file); }
};

// Follows the file-wide list, which merges the events of all tracks, so the result shows the order
// across tracks and not track by track.
std::vector<int> ticksInFile(MidiFile* file) {
    std::vector<int> ticks;
    for (MidiFileEvent* e = MidiFile_getFirstEvent(file); e; e = MidiFileEvent_getNextEventInFile(e)) {
        ticks.push_back(MidiFileEvent_getTick(e));
    }
    return ticks;
}

// Copies the bytes out so that they can be compared by value. It takes a meta event only, and the
// zero byte that the event keeps behind its data is not part of the result.
std::vector<unsigned char> metaData(MidiFileEvent* e) {
    const unsigned char* d = MidiFileMetaEvent_getData(e);
    return std::vector<unsigned char>(d, d + MidiFileMetaEvent_getDataLength(e));
}

}  // namespace

TEST(MidiFileObject, NewFileDerivesTicksPerBeatAndFramesPerSecondFromTheDivision) {
    struct Case {
        int divisionType;
        int ticksPerBeat;
        float framesPerSecond;
    };
    // Only division type 0 takes the resolution, 480, as ticks per beat; the other types here give
    // 960. Types 1 to 4 choose the frame rate. The unknown types 9 and -1 fall back to 30 frames
    // but are still reported back unchanged.
    for (const Case c : {Case{0, 480, 30.0f}, Case{1, 960, 24.0f}, Case{2, 960, 25.0f}, Case{3, 960, 29.97f},
                         Case{4, 960, 30.0f}, Case{9, 960, 30.0f}, Case{-1, 960, 30.0f}}) {
        FileHolder f(MidiFile_new(1, c.divisionType, 480));
        EXPECT_EQ(MidiFile_getNumberOfTicksPerBeat(f.file), c.ticksPerBeat) << c.divisionType;
        EXPECT_FLOAT_EQ(MidiFile_getNumberOfFramesPerSecond(f.file), c.framesPerSecond) << c.divisionType;
        EXPECT_EQ(MidiFile_getDivisionType(f.file), c.divisionType);
        EXPECT_EQ(MidiFile_getNumberOfTracks(f.file), 0);
        EXPECT_EQ(MidiFile_getFirstEvent(f.file), nullptr);
    }
}

TEST(MidiFileObject, DivisionSettersLeaveTheDerivedFieldsAlone) {
    FileHolder f(MidiFile_new(0, 0, 96));
    // Ticks per beat and frames per second are worked out when the file is made. Type 2 would give
    // 25 frames in a new file, yet 30 and 96 stay until their own setters are called. Code that
    // changes the division has to update these two as well.
    EXPECT_EQ(MidiFile_setDivisionType(f.file, 2), 0);
    EXPECT_EQ(MidiFile_setResolution(f.file, 40), 0);
    EXPECT_EQ(MidiFile_getNumberOfTicksPerBeat(f.file), 96);
    EXPECT_FLOAT_EQ(MidiFile_getNumberOfFramesPerSecond(f.file), 30.0f);
    EXPECT_EQ(MidiFile_setNumberOfTicksPerBeat(f.file, 1000), 0);
    EXPECT_EQ(MidiFile_setNumberOfFramesPerSecond(f.file, 25.0f), 0);
    EXPECT_EQ(MidiFile_getNumberOfTicksPerBeat(f.file), 1000);
    EXPECT_FLOAT_EQ(MidiFile_getNumberOfFramesPerSecond(f.file), 25.0f);
    // The format is stored without a range check, so even 7 is accepted.
    EXPECT_EQ(MidiFile_setFileFormat(f.file, 7), 0);
    EXPECT_EQ(MidiFile_getFileFormat(f.file), 7);
}

TEST(MidiFileObject, NullObjectsGiveTheFailureValues) {
    // Each lambda does its own comparison, because the failure value depends on the return type:
    // -1 or -1.0f for numbers, nullptr for objects and text, 0 for yes/no questions. Packed voice
    // data also fails with 0, which no real message can equal since its low byte holds a status of
    // 0x80 or more. The name identifies the failing call in the output.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"free", [] { return MidiFile_free(nullptr) == -1; }},
        {"getResolution", [] { return MidiFile_getResolution(nullptr) == -1; }},
        {"setResolution", [] { return MidiFile_setResolution(nullptr, 1) == -1; }},
        {"getFramesPerSecond", [] { return MidiFile_getNumberOfFramesPerSecond(nullptr) == -1.0f; }},
        {"createTrack", [] { return MidiFile_createTrack(nullptr) == nullptr; }},
        {"getTrackByNumber", [] { return MidiFile_getTrackByNumber(nullptr, 0, 1) == nullptr; }},
        {"visitEvents", [] { return MidiFile_visitEvents(nullptr, [](MidiFileEvent*, void*) {}, nullptr) == -1; }},
        {"trackDelete", [] { return MidiFileTrack_delete(nullptr) == -1; }},
        {"trackEndTick", [] { return MidiFileTrack_getEndTick(nullptr) == -1; }},
        {"createNoteOn", [] { return MidiFileTrack_createNoteOnEvent(nullptr, 0, 0, 60, 100) == nullptr; }},
        {"createTempo", [] { return MidiFileTrack_createTempoEvent(nullptr, 0, 120.0f) == nullptr; }},
        {"eventDelete", [] { return MidiFileEvent_delete(nullptr) == -1; }},
        {"setTick", [] { return MidiFileEvent_setTick(nullptr, 5) == -1; }},
        {"getType", [] { return MidiFileEvent_getType(nullptr) == -1; }},
        {"isNoteEvent", [] { return MidiFileEvent_isNoteEvent(nullptr) == 0; }},
        {"noteOnVelocity", [] { return MidiFileNoteOnEvent_getVelocity(nullptr) == -1; }},
        {"tempo", [] { return MidiFileTempoEvent_getTempo(nullptr) == -1.0f; }},
        {"voiceData", [] { return MidiFileVoiceEvent_getData(nullptr) == 0; }},
        {"setVoiceData", [] { return MidiFileVoiceEvent_setData(nullptr, 0x90) == -1; }},
        {"lyricText", [] { return MidiFileLyricEvent_getText(nullptr) == nullptr; }},
    };
    for (const auto& [name, call] : calls) EXPECT_TRUE(call()) << name;
}

TEST(MidiFileObject, TypedAccessorsRefuseEventsOfAnotherKind) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* t = MidiFile_createTrack(f.file);
    MidiFileEvent* noteOff = MidiFileTrack_createNoteOffEvent(t, 0, 1, 60, 64);
    // Meta number 1 is neither a tempo nor a lyric, so the typed meta accessors below must look at
    // the number and not just at the event being a meta event.
    MidiFileEvent* meta = MidiFileTrack_createMetaEvent(t, 0, 1, 2, reinterpret_cast<const unsigned char*>("hi"));
    // A note off also has a velocity, 64 here, but it can be read only through the note-off
    // accessor. The refused setter must leave it alone, as the second read shows.
    EXPECT_EQ(MidiFileNoteOnEvent_getVelocity(noteOff), -1);
    EXPECT_EQ(MidiFileNoteOnEvent_setVelocity(noteOff, 5), -1);
    EXPECT_EQ(MidiFileNoteOffEvent_getVelocity(noteOff), 64);
    EXPECT_EQ(MidiFileControlChangeEvent_getValue(noteOff), -1);
    EXPECT_EQ(MidiFileSysexEvent_getData(meta), nullptr);
    EXPECT_EQ(MidiFileTempoEvent_getTempo(meta), -1.0f);
    EXPECT_EQ(MidiFileLyricEvent_getText(meta), nullptr);
    EXPECT_EQ(MidiFileMetaEvent_getNumber(noteOff), -1);
    EXPECT_EQ(MidiFileVoiceEvent_getData(meta), 0);
    EXPECT_EQ(MidiFileNoteStartEvent_getNoteEndEvent(noteOff), nullptr);
}

TEST(MidiFileObject, EqualTicksKeepInsertionOrderAndSetTickMovesBehind) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* a = MidiFile_createTrack(f.file);
    MidiFileTrack* b = MidiFile_createTrack(f.file);
    MidiFileEvent* first = MidiFileTrack_createNoteOnEvent(a, 100, 0, 60, 1);
    MidiFileEvent* second = MidiFileTrack_createNoteOnEvent(a, 100, 0, 61, 1);
    MidiFileEvent* other = MidiFileTrack_createNoteOnEvent(b, 100, 0, 62, 1);
    EXPECT_EQ(MidiFileTrack_getFirstEvent(a), first);
    EXPECT_EQ(MidiFileEvent_getNextEventInTrack(first), second);
    EXPECT_EQ(MidiFile_getFirstEvent(f.file), first);
    // At equal ticks the file list goes by insertion, not by track number: b's event follows both
    // of a's because it was created last.
    EXPECT_EQ(MidiFileEvent_getNextEventInFile(second), other);

    // Setting the tick an event already has is not a no-op. The event is taken out and inserted
    // again behind its equals, so the file order goes from first, second, other to second, other,
    // first.
    ASSERT_EQ(MidiFileEvent_setTick(first, 100), 0);
    EXPECT_EQ(MidiFileTrack_getFirstEvent(a), second);
    EXPECT_EQ(MidiFileTrack_getLastEvent(a), first);
    EXPECT_EQ(MidiFile_getLastEvent(f.file), first);
    EXPECT_EQ(MidiFileEvent_getPreviousEventInFile(first), other);
    EXPECT_EQ(checkInvariants(f.file), "");
}

TEST(MidiFileObject, EventsCreatedOutOfOrderAreSortedInBothLists) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* a = MidiFile_createTrack(f.file);
    MidiFileTrack* b = MidiFile_createTrack(f.file);
    // The ticks arrive unsorted and with a repeated 10, so insertion has to find places at the
    // front, in the middle and behind an equal tick.
    for (int tick : {50, 10, 30, 10, 0}) MidiFileTrack_createNoteOnEvent(a, tick, 0, tick, 1);
    for (int tick : {20, 10, 60}) MidiFileTrack_createNoteOnEvent(b, tick, 1, tick, 1);
    EXPECT_EQ(ticksInFile(f.file), (std::vector<int>{0, 10, 10, 10, 20, 30, 50, 60}));
    // Among the tick-10 events: a's first, a's second, then b's, as created.
    MidiFileEvent* e = MidiFileEvent_getNextEventInFile(MidiFile_getFirstEvent(f.file));
    EXPECT_EQ(MidiFileEvent_getTrack(e), a);
    EXPECT_EQ(MidiFileEvent_getTrack(MidiFileEvent_getNextEventInFile(e)), a);
    EXPECT_EQ(MidiFileEvent_getTrack(MidiFileEvent_getNextEventInFile(MidiFileEvent_getNextEventInFile(e))), b);
    // The end tick follows the highest tick, not the latest creation: the last event made in a was
    // at tick 0.
    EXPECT_EQ(MidiFileTrack_getEndTick(a), 50);
    EXPECT_EQ(MidiFileTrack_getEndTick(b), 60);
    EXPECT_EQ(checkInvariants(f.file), "");
}

TEST(MidiFileObject, EndTickRules) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* t = MidiFile_createTrack(f.file);
    // With no event to bound it, even a negative end tick is stored as given. The later events
    // then raise it from -20 to 480.
    EXPECT_EQ(MidiFileTrack_setEndTick(t, -20), 0) << "an empty track takes any end tick";
    EXPECT_EQ(MidiFileTrack_getEndTick(t), -20);
    MidiFileTrack_createNoteOnEvent(t, 100, 0, 60, 1);
    MidiFileEvent* last = MidiFileTrack_createNoteOffEvent(t, 480, 0, 60, 0);
    EXPECT_EQ(MidiFileTrack_getEndTick(t), 480) << "creation raises the end tick";
    // Once there are events, the last one's tick is the lower limit: 479 is refused and the old
    // value kept, while 480 itself is allowed.
    EXPECT_EQ(MidiFileTrack_setEndTick(t, 479), -1);
    EXPECT_EQ(MidiFileTrack_getEndTick(t), 480);
    EXPECT_EQ(MidiFileTrack_setEndTick(t, 480), 0);
    EXPECT_EQ(MidiFileTrack_setEndTick(t, 960), 0);
    // The remaining event is at 100, but the end tick stays at 960. Trailing silence set by the
    // caller therefore survives deletions.
    MidiFileEvent_delete(last);
    EXPECT_EQ(MidiFileTrack_getEndTick(t), 960) << "deleting never lowers it";
    EXPECT_EQ(MidiFileEvent_setTick(MidiFileTrack_getFirstEvent(t), 2000), 0);
    EXPECT_EQ(MidiFileTrack_getEndTick(t), 2000) << "a later tick raises it";
}

TEST(MidiFileObject, TrackByNumberFindsOrAppends) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFile_createTrack(f.file);
    MidiFileTrack* second = MidiFile_createTrack(f.file);
    // Numbers count from 0, so 1 is the second track. The last argument says whether a missing
    // track may be created; a negative number gives nullptr even when it may.
    EXPECT_EQ(MidiFile_getTrackByNumber(f.file, 1, 0), second);
    EXPECT_EQ(MidiFile_getTrackByNumber(f.file, 2, 0), nullptr);
    EXPECT_EQ(MidiFile_getTrackByNumber(f.file, -1, 1), nullptr);
    EXPECT_EQ(MidiFile_getNumberOfTracks(f.file), 2);
    MidiFileTrack* third = MidiFile_getTrackByNumber(f.file, 2, 1);
    EXPECT_EQ(MidiFileTrack_getNumber(third), 2);
    EXPECT_EQ(MidiFile_getNumberOfTracks(f.file), 3);
    // Asking for number 4 when the tracks are 0 to 2 also creates number 3, because numbers have
    // to stay consecutive. The count therefore goes from 3 to 5, and the track returned is the one
    // asked for.
    MidiFileTrack* fifth = MidiFile_getTrackByNumber(f.file, 4, 1);
    EXPECT_EQ(MidiFileTrack_getNumber(fifth), 4);
    EXPECT_EQ(MidiFile_getLastTrack(f.file), fifth);
    EXPECT_EQ(MidiFile_getNumberOfTracks(f.file), 5);
    EXPECT_EQ(MidiFileTrack_getNumber(MidiFileTrack_getPreviousTrack(fifth)), 3);
    EXPECT_EQ(checkInvariants(f.file), "");
}

TEST(MidiFileObject, TrackInsertedBeforeTheFirstTakesNumberZero) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* old0 = MidiFile_createTrack(f.file);
    MidiFileTrack* old1 = MidiFile_createTrack(f.file);
    // Inserting at the front has to move the file's first-track pointer and raise the number of
    // each track behind it. A track number is thus a position, not a lasting identity; keep the
    // pointer to refer to a track.
    MidiFileTrack* created = MidiFileTrack_createTrackBefore(old0);
    EXPECT_EQ(MidiFile_getFirstTrack(f.file), created);
    EXPECT_EQ(MidiFileTrack_getNumber(created), 0);
    EXPECT_EQ(MidiFileTrack_getNumber(old0), 1);
    EXPECT_EQ(MidiFileTrack_getNumber(old1), 2);
    EXPECT_EQ(MidiFile_getNumberOfTracks(f.file), 3);
    EXPECT_EQ(MidiFileTrack_getEndTick(created), 0);
    // Inserting before old1, now number 2, gives the new track number 2 and moves old1 to 3. The
    // neighbours' links must be updated on both sides.
    MidiFileTrack* middle = MidiFileTrack_createTrackBefore(old1);
    EXPECT_EQ(MidiFileTrack_getNumber(middle), 2);
    EXPECT_EQ(MidiFileTrack_getNextTrack(old0), middle);
    EXPECT_EQ(checkInvariants(f.file), "");
}

TEST(MidiFileObject, DeletingATrackRenumbersAndRemovesItsEventsFromTheFile) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* a = MidiFile_createTrack(f.file);
    MidiFileTrack* b = MidiFile_createTrack(f.file);
    MidiFileTrack* c = MidiFile_createTrack(f.file);
    for (int i = 0; i < 4; ++i) {
        MidiFileTrack_createNoteOnEvent(a, i * 10, 0, 60, 1);
        // The events of b fall at 5, 15, 25 and 35, between those of a and c. Deleting b therefore
        // has to unlink events from the middle and from the end of the file list, not one
        // connected run.
        MidiFileTrack_createSysexEvent(b, i * 10 + 5, 2, reinterpret_cast<const unsigned char*>("\xF0\x7F"));
        MidiFileTrack_createNoteOnEvent(c, i * 10, 2, 60, 1);
    }
    // After this call b and its events are gone and must not be used. Track c moves from number 2
    // to 1, and the file list keeps just the pairs from a and c.
    EXPECT_EQ(MidiFileTrack_delete(b), 0);
    EXPECT_EQ(MidiFile_getNumberOfTracks(f.file), 2);
    EXPECT_EQ(MidiFileTrack_getNumber(c), 1);
    EXPECT_EQ(ticksInFile(f.file), (std::vector<int>{0, 0, 10, 10, 20, 20, 30, 30}));
    EXPECT_EQ(checkInvariants(f.file), "");
    // Deleting the first track is a case of its own: the file's first-track pointer has to move on
    // to c, whose number drops to 0.
    EXPECT_EQ(MidiFileTrack_delete(a), 0);
    EXPECT_EQ(MidiFile_getFirstTrack(f.file), c);
    EXPECT_EQ(MidiFileTrack_getNumber(c), 0);
    EXPECT_EQ(checkInvariants(f.file), "");
}

// Events name their track and neighbours compactly inside the file; a track
// made after another was deleted, and events made in deleted events' places,
// across many memory chunks, still answer for themselves.
TEST(MidiFileObject, EventsKeepTheirTrackThroughDeletionsAndReuse) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* a = MidiFile_createTrack(f.file);
    MidiFileTrack* b = MidiFile_createTrack(f.file);
    // Odd ticks go to a and even ones to b, 1500 events each, so the two tracks' events alternate
    // in creation order.
    for (int i = 0; i < 3000; ++i) MidiFileTrack_createNoteOnEvent(i % 2 ? a : b, i, i % 16, 60, 1);
    // Frees 1500 events and a track at once. Track c is made only afterwards, so that any identity
    // left over from b would show up as a wrong answer from getTrack.
    ASSERT_EQ(MidiFileTrack_delete(b), 0);
    MidiFileTrack* c = MidiFile_createTrack(f.file);
    std::vector<MidiFileEvent*> ofC;
    // The ticks run down from 3000 to 1501, so each new event goes in front of c's earlier ones:
    // creation order and list order are opposite.
    for (int i = 0; i < 1500; ++i) ofC.push_back(MidiFileTrack_createNoteOffEvent(c, 3000 - i, 0, 61, 0));
    // Every other event of a goes; its places are taken by new events of c.
    for (MidiFileEvent* e = MidiFileTrack_getFirstEvent(a); e != nullptr;) {
        // Both successors are fetched before the deletion, since the links of e cannot be read
        // afterwards. The loop deletes e, keeps next and goes on with after, which leaves 750 of
        // a's 1500 events.
        MidiFileEvent* next = MidiFileEvent_getNextEventInTrack(e);
        MidiFileEvent* after = next ? MidiFileEvent_getNextEventInTrack(next) : nullptr;
        MidiFileEvent_delete(e);
        e = after;
    }
    for (int i = 0; i < 750; ++i) ofC.push_back(MidiFileTrack_createControlChangeEvent(c, i * 4, 1, 7, 100));
    // The saved pointers must still be valid and name c after all the deletions and creations.
    // ASSERT_EQ stops at the first mismatch instead of reporting thousands.
    for (MidiFileEvent* e : ofC) ASSERT_EQ(MidiFileEvent_getTrack(e), c);
    for (MidiFileEvent* e = MidiFileTrack_getFirstEvent(a); e; e = MidiFileEvent_getNextEventInTrack(e)) {
        ASSERT_EQ(MidiFileEvent_getTrack(e), a);
    }
    EXPECT_EQ(MidiFileTrack_getNumber(c), 1);
    // 750 events are left in a; c has 1500 + 750 = 2250.
    EXPECT_EQ(describeEvents(f.file).size(), 750u + 2250u);
    EXPECT_EQ(checkInvariants(f.file), "");
}

TEST(MidiFileObject, NoteStartsAndEnds) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* t = MidiFile_createTrack(f.file);
    MidiFileTrack* other = MidiFile_createTrack(f.file);
    // The end of a note is the first later event in the same track with the same channel and note
    // that is a note off or a note on with velocity 0. The next three events each miss one of
    // these conditions and must be passed over.
    MidiFileEvent* start = MidiFileTrack_createNoteOnEvent(t, 0, 1, 60, 90);
    MidiFileTrack_createNoteOffEvent(other, 0, 1, 60, 0);  // another track
    MidiFileTrack_createNoteOffEvent(t, 0, 2, 60, 0);      // another channel
    MidiFileTrack_createNoteOnEvent(t, 0, 1, 61, 0);       // another note
    // "Later" means later in the list, not a higher tick: this event shares tick 0 with the start
    // and still ends it. The note off at tick 10 also matches but comes second, so it is not
    // chosen.
    MidiFileEvent* end = MidiFileTrack_createNoteOnEvent(t, 0, 1, 60, 0);  // same tick, matches
    MidiFileTrack_createNoteOffEvent(t, 10, 1, 60, 0);

    EXPECT_EQ(MidiFileEvent_isNoteStartEvent(start), 1);
    EXPECT_EQ(MidiFileEvent_isNoteEndEvent(start), 0);
    EXPECT_EQ(MidiFileEvent_isNoteStartEvent(end), 0);
    EXPECT_EQ(MidiFileEvent_isNoteEndEvent(end), 1);
    EXPECT_EQ(MidiFileEvent_isNoteEvent(end), 1);
    // For an end made from a note on, the velocity reads 0, a real value; the start accessor
    // refuses the same event with -1.
    EXPECT_EQ(MidiFileNoteEndEvent_getVelocity(end), 0);
    EXPECT_EQ(MidiFileNoteStartEvent_getVelocity(end), -1);
    EXPECT_EQ(MidiFileNoteStartEvent_getNote(start), 60);
    EXPECT_EQ(MidiFileNoteEndEvent_getNote(end), 60);
    EXPECT_EQ(MidiFileNoteStartEvent_getNoteEndEvent(start), end);
    EXPECT_EQ(MidiFileNoteEndEvent_getNoteStartEvent(end), start);
    // The note off in the other track has the right channel and note, but the search for a start
    // stays within its own track and finds none.
    EXPECT_EQ(MidiFileNoteEndEvent_getNoteStartEvent(MidiFileTrack_getFirstEvent(other)), nullptr);
    // Velocity 0 turns the start into a note end, since the kind is decided from the current
    // velocity. Asking it for its end then fails, although the matching event is still there.
    EXPECT_EQ(MidiFileNoteStartEvent_setVelocity(start, 0), 0);
    EXPECT_EQ(MidiFileNoteStartEvent_getNoteEndEvent(start), nullptr) << "no longer a note start";
}

TEST(MidiFileObject, SettingTheVelocityOfAZeroVelocityNoteOnTurnsItIntoANoteOff) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* t = MidiFile_createTrack(f.file);
    MidiFileTrack_createNoteOnEvent(t, 0, 3, 64, 80);
    MidiFileEvent* zero = MidiFileTrack_createNoteOnEvent(t, 240, 3, 64, 0);
    MidiFileTrack_createControlChangeEvent(t, 240, 3, 7, 100);
    // A note on with velocity 33 would begin a note, so the event has to become a note off to stay
    // an end. Since it is inserted anew, the test fetches it again from the track and does not use
    // the old pointer any more.
    ASSERT_EQ(MidiFileNoteEndEvent_setVelocity(zero, 33), 0);
    // The note off is inserted anew: behind the control change of its tick.
    EXPECT_EQ(describeTrack(t), (std::vector<std::string>{"0 0 1 3 64 80", "240 0 3 3 7 100", "240 0 0 3 64 33"}));
    // An event that is already a note off just gets the new velocity.
    EXPECT_EQ(MidiFileNoteEndEvent_setVelocity(MidiFileTrack_getLastEvent(t), 40), 0);
    EXPECT_EQ(MidiFileNoteOffEvent_getVelocity(MidiFileTrack_getLastEvent(t)), 40);
    EXPECT_EQ(MidiFileNoteEndEvent_setVelocity(MidiFileTrack_getFirstEvent(t), 1), -1) << "a note start";
    EXPECT_EQ(checkInvariants(f.file), "");
}

TEST(MidiFileObject, TempoEvents) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* t = MidiFile_createTrack(f.file);
    // The tempo is stored as microseconds per beat in three bytes, high byte first: 60000000 / 120
    // = 500000 = 0x07A120. At 60 it is 1000000 = 0x0F4240.
    MidiFileEvent* tempo = MidiFileTrack_createTempoEvent(t, 0, 120.0f);
    EXPECT_EQ(MidiFileEvent_isTempoEvent(tempo), 1);
    EXPECT_EQ(MidiFileMetaEvent_getNumber(tempo), 81);
    EXPECT_EQ(metaData(tempo), (std::vector<unsigned char>{0x07, 0xA1, 0x20}));
    EXPECT_FLOAT_EQ(MidiFileTempoEvent_getTempo(tempo), 120.0f);
    EXPECT_EQ(MidiFileTempoEvent_setTempo(tempo, 60.0f), 0);
    EXPECT_EQ(metaData(tempo), (std::vector<unsigned char>{0x0F, 0x42, 0x40}));

    // Tempos outside what three bytes of microseconds can hold.
    for (float refused : {0.0f, -120.0f, NAN, INFINITY}) {
        EXPECT_EQ(MidiFileTrack_createTempoEvent(t, 0, refused), nullptr) << refused;
        EXPECT_EQ(MidiFileTempoEvent_setTempo(tempo, refused), -1) << refused;
    }
    // One beat a minute needs 60000000 microseconds, more than the largest three-byte value,
    // 16777215, so it is held at 0xFFFFFF. A tempo of 1e9 gives 0.06 and is raised to 1, because a
    // stored 0 would not read back as a tempo.
    EXPECT_EQ(metaData(MidiFileTrack_createTempoEvent(t, 0, 1.0f)), (std::vector<unsigned char>{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(metaData(MidiFileTrack_createTempoEvent(t, 0, 1e9f)), (std::vector<unsigned char>{0, 0, 1}));

    // Tempo data that holds no tempo reads as -1.
    const unsigned char zero[3] = {0, 0, 0};
    const unsigned char two[2] = {0x07, 0xA1};
    // The number 81 marks a tempo event, but any data can be stored under it. The reader therefore
    // has to check for three bytes and for a value other than zero before dividing.
    EXPECT_EQ(MidiFileTempoEvent_getTempo(MidiFileTrack_createMetaEvent(t, 0, 81, 3, zero)), -1.0f);
    EXPECT_EQ(MidiFileTempoEvent_getTempo(MidiFileTrack_createMetaEvent(t, 0, 81, 2, two)), -1.0f);
    EXPECT_EQ(MidiFileTempoEvent_getTempo(MidiFileTrack_createMetaEvent(t, 0, 81, 0, nullptr)), -1.0f);
}

TEST(MidiFileObject, TimeSignatureEvents) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* t = MidiFile_createTrack(f.file);
    MidiFileEvent* sig = MidiFileTrack_createTimeSignatureEvent(t, 0, 6, 8);
    EXPECT_EQ(MidiFileMetaEvent_getNumber(sig), 88);
    // The denominator is stored as a power of two, 8 = 2^3, and the third byte is 96 / 8 = 12. For
    // 3/4 these become 2 and 24.
    EXPECT_EQ(metaData(sig), (std::vector<unsigned char>{6, 3, 12, 8}));
    EXPECT_EQ(MidiFileTimeSignatureEvent_getNumerator(sig), 6);
    EXPECT_EQ(MidiFileTimeSignatureEvent_getDenominator(sig), 8);
    // 3 is not a power of two. 256 is one, but 128 is the largest denominator accepted.
    EXPECT_EQ(MidiFileTrack_createTimeSignatureEvent(t, 0, 4, 3), nullptr);
    EXPECT_EQ(MidiFileTrack_createTimeSignatureEvent(t, 0, 4, 256), nullptr);
    // Only the low byte of the numerator is kept, so 0x105 becomes 5. The third byte is 96 / 128,
    // which is 0 in whole numbers.
    EXPECT_EQ(metaData(MidiFileTrack_createTimeSignatureEvent(t, 0, 0x105, 128)),
              (std::vector<unsigned char>{5, 7, 0, 8}));

    // setTimeSignature rewrites any meta event and keeps its number.
    MidiFileEvent* text = MidiFileTrack_createMarkerEvent(t, 0, "verse");
    EXPECT_EQ(MidiFileTimeSignatureEvent_setTimeSignature(text, 3, 4), 0);
    EXPECT_EQ(MidiFileMetaEvent_getNumber(text), 6);
    EXPECT_EQ(metaData(text), (std::vector<unsigned char>{3, 2, 24, 8}));
    EXPECT_EQ(MidiFileTimeSignatureEvent_setTimeSignature(text, 3, 5), -1);
    EXPECT_EQ(MidiFileTimeSignatureEvent_setTimeSignature(MidiFileTrack_createNoteOnEvent(t, 0, 0, 1, 1), 3, 4), -1);

    // Short or out-of-range data.
    const unsigned char one[1] = {3};
    // An exponent of 8 would mean 256, which is out of range when reading just as it is when
    // creating.
    const unsigned char big[2] = {3, 8};
    // Each accessor needs only the bytes up to its own: one byte is enough for the numerator,
    // while the denominator needs a second.
    MidiFileEvent* short1 = MidiFileTrack_createMetaEvent(t, 0, 88, 1, one);
    EXPECT_EQ(MidiFileTimeSignatureEvent_getNumerator(short1), 3);
    EXPECT_EQ(MidiFileTimeSignatureEvent_getDenominator(short1), -1);
    EXPECT_EQ(MidiFileTimeSignatureEvent_getDenominator(MidiFileTrack_createMetaEvent(t, 0, 88, 2, big)), -1);
    EXPECT_EQ(MidiFileTimeSignatureEvent_getNumerator(MidiFileTrack_createMetaEvent(t, 0, 88, 0, nullptr)), -1);
}

TEST(MidiFileObject, DataIsCopiedInAndOwnedByTheEvent) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* t = MidiFile_createTrack(f.file);
    unsigned char source[4] = {0xF0, 1, 2, 0xF7};
    // A sysex event needs at least one byte and a data pointer. Meta events, further down, may be
    // empty.
    EXPECT_EQ(MidiFileTrack_createSysexEvent(t, 0, 0, source), nullptr);
    EXPECT_EQ(MidiFileTrack_createSysexEvent(t, 0, -1, source), nullptr);
    EXPECT_EQ(MidiFileTrack_createSysexEvent(t, 0, 4, nullptr), nullptr);
    MidiFileEvent* sysex = MidiFileTrack_createSysexEvent(t, 0, 4, source);
    // Changing the source after the creation shows that the event holds its own copy: it still
    // reads 1, not 99.
    source[1] = 99;
    EXPECT_EQ(MidiFileSysexEvent_getData(sysex)[1], 1);
    EXPECT_EQ(MidiFileSysexEvent_getDataLength(sysex), 4);
    EXPECT_EQ(MidiFileSysexEvent_setData(sysex, 0, source), -1);
    // Setting an event's data from its own buffer.
    EXPECT_EQ(MidiFileSysexEvent_setData(sysex, 2, MidiFileSysexEvent_getData(sysex)), 0);
    EXPECT_EQ(MidiFileSysexEvent_getDataLength(sysex), 2);
    EXPECT_EQ(MidiFileSysexEvent_getData(sysex)[1], 1);

    EXPECT_EQ(MidiFileTrack_createMetaEvent(t, 0, 1, -1, source), nullptr);
    EXPECT_EQ(MidiFileTrack_createMetaEvent(t, 0, 1, 3, nullptr), nullptr);
    // A null pointer is accepted only together with length 0. The event then still has a buffer
    // holding one zero byte, so its data can be read as text without a null check.
    MidiFileEvent* empty = MidiFileTrack_createMetaEvent(t, 0, 1, 0, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(MidiFileMetaEvent_getDataLength(empty), 0);
    ASSERT_NE(MidiFileMetaEvent_getData(empty), nullptr);
    EXPECT_EQ(MidiFileMetaEvent_getData(empty)[0], 0);
    // Length 0 is allowed when creating a meta event but refused when setting its data.
    EXPECT_EQ(MidiFileMetaEvent_setData(empty, 0, source), -1);
    EXPECT_EQ(MidiFileMetaEvent_setData(empty, 3, source), 0);
    // Byte 3 of the source is 0xF7, so the zero read here was added by the event and does not come
    // from the copied data. It is not counted in the length.
    EXPECT_EQ(MidiFileMetaEvent_getData(empty)[3], 0) << "meta data ends with a zero byte";
    EXPECT_EQ(MidiFileMetaEvent_setNumber(empty, 127), 0);
    EXPECT_EQ(MidiFileMetaEvent_getNumber(empty), 127);
}

TEST(MidiFileObject, LyricAndMarkerTexts) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* t = MidiFile_createTrack(f.file);
    MidiFileEvent* lyric = MidiFileTrack_createLyricEvent(t, 0, "twin-");
    MidiFileEvent* marker = MidiFileTrack_createMarkerEvent(t, 0, "");
    EXPECT_EQ(MidiFileTrack_createLyricEvent(t, 0, nullptr), nullptr);
    EXPECT_STREQ(MidiFileLyricEvent_getText(lyric), "twin-");
    // The length counts the text without its closing zero byte.
    EXPECT_EQ(MidiFileMetaEvent_getDataLength(lyric), 5);
    EXPECT_EQ(MidiFileEvent_isLyricEvent(lyric), 1);
    EXPECT_EQ(MidiFileEvent_isMarkerEvent(lyric), 0);
    EXPECT_STREQ(MidiFileMarkerEvent_getText(marker), "");
    // Lyrics and markers are both meta events holding text; each accessor accepts only its own
    // number. The setters draw the same line, so a lyric setter leaves a marker untouched.
    EXPECT_EQ(MidiFileMarkerEvent_getText(lyric), nullptr);
    EXPECT_EQ(MidiFileLyricEvent_setText(lyric, "kle"), 0);
    EXPECT_STREQ(MidiFileLyricEvent_getText(lyric), "kle");
    EXPECT_EQ(MidiFileLyricEvent_setText(lyric, ""), -1) << "meta data cannot be set empty";
    EXPECT_EQ(MidiFileLyricEvent_setText(marker, "x"), -1);
    EXPECT_EQ(MidiFileMarkerEvent_setText(marker, "chorus"), 0);
    EXPECT_STREQ(MidiFileMarkerEvent_getText(marker), "chorus");
}

TEST(MidiFileObject, PackedChannelMessages) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* t = MidiFile_createTrack(f.file);
    // The status is in the low byte, the first data byte above it, the second above that: 0x92 is
    // a note on for channel 2, 0x3C is 60 and 0x64 is 100.
    EXPECT_EQ(MidiFileVoiceEvent_getData(MidiFileTrack_createNoteOnEvent(t, 0, 2, 60, 100)), 0x00643C92);
    // 8192 = 64 * 128 splits into low seven bits 0 and high seven bits 0x40. The low part goes
    // first, so 0x40 ends up in the third byte.
    EXPECT_EQ(MidiFileVoiceEvent_getData(MidiFileTrack_createPitchWheelEvent(t, 0, 0, 8192)), 0x004000E0);
    EXPECT_EQ(MidiFileVoiceEvent_getData(MidiFileTrack_createProgramChangeEvent(t, 0, 15, 5)), 0x000005CF);

    struct Case {
        int packed;
        int type;
        int channel;
        int field2;
    };
    // The rows cover the seven channel messages. The event type is the high half of the status
    // less 8, so 0x80 gives 0 and 0xE0 gives 6, and the channel is the low half. Reading the data
    // back must give the same packed number.
    for (const Case c : {Case{0x00403C80, 0, 0, 60}, Case{0x007F3591, 1, 1, 53}, Case{0x002040A2, 2, 2, 64},
                         Case{0x00640AB3, 3, 3, 10}, Case{0x000007C4, 4, 4, 7}, Case{0x000050D5, 5, 5, 80},
                         Case{0x007F7FE6, 6, 6, 16383}}) {
        MidiFileEvent* e = MidiFileTrack_createVoiceEvent(t, 0, c.packed);
        ASSERT_NE(e, nullptr) << std::hex << c.packed;
        EXPECT_EQ(MidiFileEvent_getType(e), c.type);
        EXPECT_EQ(MidiFileEvent_isVoiceEvent(e), 1);
        EXPECT_EQ(MidiFileVoiceEvent_getData(e), c.packed) << std::hex << c.packed;
    }
    // All events here are at tick 0, so the last one is the pitch wheel from the final row: 127 *
    // 128 + 127 = 16383.
    EXPECT_EQ(MidiFilePitchWheelEvent_getValue(MidiFileTrack_getLastEvent(t)), 16383);
    // 0x7F lacks the status bit; 0xF0 and 0xFF are not channel messages. No event is created for
    // them.
    EXPECT_EQ(MidiFileTrack_createVoiceEvent(t, 0, 0x7F), nullptr);
    EXPECT_EQ(MidiFileTrack_createVoiceEvent(t, 0, 0xF0), nullptr);
    EXPECT_EQ(MidiFileTrack_createVoiceEvent(t, 0, 0xFF), nullptr);
}

TEST(MidiFileObject, VoiceDataRewritesAnyEventInPlace) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* t = MidiFile_createTrack(f.file);
    MidiFileTrack_createNoteOnEvent(t, 0, 0, 1, 1);
    MidiFileEvent* sysex = MidiFileTrack_createSysexEvent(t, 10, 3, reinterpret_cast<const unsigned char*>("\xF0\x01\xF7"));
    MidiFileEvent* meta = MidiFileTrack_createMarkerEvent(t, 10, "here");
    MidiFileTrack_createNoteOnEvent(t, 20, 0, 1, 1);
    // A refused status must be noticed before anything is released, so the event is still a sysex,
    // type 7.
    EXPECT_EQ(MidiFileVoiceEvent_setData(sysex, 0xF0), -1);
    EXPECT_EQ(MidiFileEvent_getType(sysex), 7) << "unchanged";
    // The old data buffers are released (the leak checker watches this).
    EXPECT_EQ(MidiFileVoiceEvent_setData(sysex, 0x00403C91), 0);
    EXPECT_EQ(MidiFileVoiceEvent_setData(meta, 0x000011C2), 0);
    EXPECT_EQ(MidiFileNoteOnEvent_getNote(sysex), 60);
    EXPECT_EQ(MidiFileProgramChangeEvent_getNumber(meta), 17);
    EXPECT_EQ(MidiFileEvent_getTick(meta), 10);
    // The two rewritten events keep their order at tick 10, with the former sysex still ahead of
    // the former marker.
    EXPECT_EQ(describeTrack(t),
              (std::vector<std::string>{"0 0 1 0 1 1", "10 0 1 1 60 64", "10 0 4 2 17 0", "20 0 1 0 1 1"}));
    EXPECT_EQ(checkInvariants(f.file), "");
}

namespace {

// Passed to the visitor as its user pointer. Without an action it only records, which the second
// visit below relies on.
struct VisitLog {
    std::vector<int> ticks;
    std::function<void(MidiFileEvent*)> action;
};

void recordVisit(MidiFileEvent* e, void* user) {
    auto* log = static_cast<VisitLog*>(user);
    // The tick is recorded before the action runs, because the action may delete or move the
    // event. That is why tick 10 appears in the log although its event is deleted.
    log->ticks.push_back(MidiFileEvent_getTick(e));
    if (log->action) log->action(e);
}

}  // namespace

TEST(MidiFileObject, VisitorsMayDeleteMoveAndCreateEvents) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* a = MidiFile_createTrack(f.file);
    MidiFileTrack* b = MidiFile_createTrack(f.file);
    for (int tick : {0, 10, 20, 30}) {
        MidiFileTrack_createNoteOnEvent(a, tick, 0, 60, 1);
        MidiFileTrack_createNoteOnEvent(b, tick + 5, 0, 60, 1);
    }
    VisitLog log;
    log.action = [](MidiFileEvent* e) {
        // Read once at the start: after a deletion the event must not be touched, and after a move
        // its tick would be different.
        const int tick = MidiFileEvent_getTick(e);
        if (tick == 10) MidiFileEvent_delete(e);
        if (tick == 5) MidiFileEvent_setTick(e, 100);  // moved to the end: not visited again
        if (tick == 20) MidiFileTrack_createNoteOnEvent(MidiFileEvent_getTrack(e), 21, 0, 1, 1);  // not visited
    };
    EXPECT_EQ(MidiFile_visitEvents(f.file, recordVisit, &log), 0);
    // Saving only the next event before each call would not give this result: the event moved from
    // 5 to 100 would be met again after 35. The visit covers the events present at its start, each
    // once, whatever the visitor does.
    EXPECT_EQ(log.ticks, (std::vector<int>{0, 5, 10, 15, 20, 25, 30, 35}));
    // All three changes did take effect: 10 is gone, 5 has become 100, and 21 has been added
    // although it was not visited.
    EXPECT_EQ(ticksInFile(f.file), (std::vector<int>{0, 15, 20, 21, 25, 30, 35, 100}));
    EXPECT_EQ(checkInvariants(f.file), "");

    VisitLog trackLog;
    EXPECT_EQ(MidiFileTrack_visitEvents(b, recordVisit, &trackLog), 0);
    // Only b's events are visited. The moved event still belongs to b, while the one created at 21
    // went to a.
    EXPECT_EQ(trackLog.ticks, (std::vector<int>{15, 25, 35, 100}));
    EXPECT_EQ(MidiFileTrack_visitEvents(b, nullptr, nullptr), -1);
}

TEST(MidiFileObject, NoteStartAndEndEventsAreCreatedAsAPair) {
    FileHolder f(MidiFile_new(1, 0, 480));
    MidiFileTrack* t = MidiFile_createTrack(f.file);
    // The arguments after the track are start tick, end tick, channel, note, start velocity and
    // end velocity. The start event is returned; the end is reached from it through
    // getNoteEndEvent. The end is a real note off, type 0, so it can carry the velocity 64.
    MidiFileEvent* on = MidiFileTrack_createNoteStartAndEndEvents(t, 0, 480, 9, 36, 100, 64);
    EXPECT_EQ(describeEvents(f.file), (std::vector<std::string>{"0 0 1 9 36 100", "480 0 0 9 36 64"}));
    EXPECT_EQ(MidiFileNoteEndEvent_getVelocity(MidiFileNoteStartEvent_getNoteEndEvent(on)), 64);
    // Creating the end event raises the track's end tick as any other creation does.
    EXPECT_EQ(MidiFileTrack_getEndTick(t), 480);
}
