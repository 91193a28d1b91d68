#pragma once
// The library's objects as laid out in memory, and the list operations that
// keep their invariants. Private to src/midi/: callers use MidiFile.h only.
//
// Invariants: every track list and the whole-file list run in non-decreasing
// tick order; among equal ticks, an event inserted later stands later; a
// track's end tick is at least its last event's tick; track numbers run 0, 1,
// 2 ... along the track list.

#include <cstdint>
#include <vector>

#include "midi/MidiEventPool.h"
#include "midi/MidiFile.h"

struct MidiFileMeasureBeat {
    int measure;
    float beat;
    char text[32];
};

struct MidiFileMeasureBeatTick {
    int measure;
    int beat;
    float tick;
    char text[32];
};

struct MidiFileHourMinuteSecond {
    int hour;
    int minute;
    float second;
    char text[32];
};

struct MidiFileHourMinuteSecondFrame {
    int hour;
    int minute;
    int second;
    float frame;
    char text[32];
};

// 40 bytes: the four list links are references into the file's event pool
// (0 for none) and the track is the file's track id; see MidiEventPool.h.
struct MidiFileEvent {
    std::uint32_t prevTrackRef;
    std::uint32_t nextTrackRef;
    std::uint32_t prevFileRef;
    std::uint32_t nextFileRef;
    int tick;
    std::uint32_t trackId : 24;  // index in the file's tracksById
    std::uint32_t type : 4;      // MidiFileEventType
    std::uint32_t visitMark : 1;  // 1 only while a visit has yet to reach the event
    std::uint32_t heapData : 1;  // data came from malloc (else from the file's arena)
    std::uint32_t unused : 2;
    // Types 0-6: channel, then the two kind fields. Type 7: field1 = data
    // length, data. Type 8: field1 = meta number, field2 = data length, data.
    int field1;
    int field2;
    union {
        int field3;
        unsigned char* data;
    };
};
static_assert(sizeof(MidiFileEvent) == 40, "the size the pool's slots have");

struct MidiFileTrack {
    MidiFile* file;
    int number;
    int endTick;
    std::uint32_t id;  // the events' trackId
    MidiFileTrack* previous;
    MidiFileTrack* next;
    MidiFileEvent* first;
    MidiFileEvent* last;
};

struct MidiFile {
    int fileFormat = 0;
    int divisionType = 0;
    int resolution = 0;
    int ticksPerBeat = 0;
    float framesPerSecond = 0.0f;
    int numberOfTracks = 0;
    MidiFileTrack* firstTrack = nullptr;
    MidiFileTrack* lastTrack = nullptr;
    MidiFileEvent* firstEvent = nullptr;
    MidiFileEvent* lastEvent = nullptr;
    MidiFileMeasureBeat* measureBeat = nullptr;
    MidiFileMeasureBeatTick* measureBeatTick = nullptr;
    MidiFileHourMinuteSecond* hourMinuteSecond = nullptr;
    MidiFileHourMinuteSecondFrame* hourMinuteSecondFrame = nullptr;
    midi::EventPool pool{this};
    long heapBuffers = 0;  // live events whose data came from malloc
    std::vector<MidiFileTrack*> tracksById;  // null for a deleted track's id
    std::vector<std::uint32_t> freeTrackIds;
};

namespace midi {

// The event's file, track and neighbours (null for none).
inline MidiFile* fileOf(const MidiFileEvent* event) { return EventPool::fileOf(event); }
inline MidiFileTrack* trackOf(const MidiFileEvent* event) { return fileOf(event)->tracksById[event->trackId]; }
inline MidiFileEvent* previousInTrack(const MidiFileEvent* event) {
    return fileOf(event)->pool.at(event->prevTrackRef);
}
inline MidiFileEvent* nextInTrack(const MidiFileEvent* event) { return fileOf(event)->pool.at(event->nextTrackRef); }
inline MidiFileEvent* previousInFile(const MidiFileEvent* event) { return fileOf(event)->pool.at(event->prevFileRef); }
inline MidiFileEvent* nextInFile(const MidiFileEvent* event) { return fileOf(event)->pool.at(event->nextFileRef); }
inline std::uint32_t refOf(const MidiFileEvent* event) { return EventPool::refOf(event); }

// A new event of the track's file with the given tick and type, all kind
// fields 0, linked nowhere; `ref` gets its reference.
inline MidiFileEvent* newEvent(MidiFileTrack* track, int tick, int type, std::uint32_t& ref) {
    MidiFileEvent* event = track->file->pool.allocate(ref);
    // Built whole and stored at once: the bit fields share one word.
    MidiFileEvent fresh;
    fresh.prevTrackRef = fresh.nextTrackRef = 0;
    fresh.prevFileRef = fresh.nextFileRef = 0;
    fresh.tick = tick;
    fresh.trackId = track->id & 0xFFFFFFu;
    fresh.type = static_cast<unsigned>(type) & 0xFu;
    fresh.visitMark = 0;
    fresh.heapData = 0;
    fresh.unused = 0;
    fresh.field1 = 0;
    fresh.field2 = 0;
    if (type == MidiFileEventType_Sysex || type == MidiFileEventType_Meta) {
        fresh.data = nullptr;
    } else {
        fresh.data = nullptr;  // clears the whole union
        fresh.field3 = 0;
    }
    *event = fresh;
    return event;
}
inline MidiFileEvent* newEvent(MidiFileTrack* track, int tick, int type) {
    std::uint32_t ref;
    return newEvent(track, tick, type, ref);
}

// Links the event into its track's list and the file's list after every event
// of a tick not above its own (walking back from the ends), and raises the
// track's end tick to the event's tick if needed.
void insertEvent(MidiFileEvent* event);

// Links the event (whose reference is `ref`) at the end of its track's list
// only (its tick must not be below the last one's) and raises the end tick;
// `lastRef` is the reference of the track's last event before. The loader's
// way: the file's list is then built once by mergeTracksIntoFileList().
inline void appendToTrack(MidiFileTrack* track, MidiFileEvent* event, std::uint32_t ref, std::uint32_t lastRef) {
    if (track->last != nullptr) {
        event->prevTrackRef = lastRef;
        track->last->nextTrackRef = ref;
    } else {
        track->first = event;
    }
    track->last = event;
    if (event->tick > track->endTick) track->endTick = event->tick;
}

// Builds the whole-file list from the track lists, which must hold every event
// of the file while the file's list is empty: the same list as inserting
// every event track by track with insertEvent(), in linear time. When the
// events lie as the loader creates them (track after track in consecutive
// pool slots, each track's in list order), a big file is merged in parts by
// several threads.
void mergeTracksIntoFileList(MidiFile* file);
// Takes the event out of both lists. The end tick stays.
void unlinkEvent(MidiFileEvent* event);
// Frees the event's data (types 7 and 8) and gives its slot back.
void destroyEvent(MidiFileEvent* event);
// Replaces a type 7 or 8 event's data by a copy of `length` bytes (a meta
// copy gets a trailing 0). The old buffer is released.
void replaceData(MidiFileEvent* event, int length, const unsigned char* data);
// Releases a type 7 or 8 event's data buffer; the event's data is null after.
void releaseData(MidiFileEvent* event);

}  // namespace midi
