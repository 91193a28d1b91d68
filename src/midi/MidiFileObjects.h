#pragma once
// The library's objects as laid out in memory, and the list operations that
// keep their invariants. Private to src/midi/: callers use MidiFile.h only.
//
// Invariants: every track list and the whole-file list run in non-decreasing
// tick order; among equal ticks, an event inserted later stands later; a
// track's end tick is at least its last event's tick; track numbers run 0, 1,
// 2 ... along the track list.

#include <cstdint>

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

// 64 bytes, so that a loaded song costs one cache line per event.
struct MidiFileEvent {
    MidiFileTrack* track;
    MidiFileEvent* previousInTrack;
    MidiFileEvent* nextInTrack;
    MidiFileEvent* previousInFile;
    MidiFileEvent* nextInFile;
    int tick;
    std::uint8_t type;      // MidiFileEventType
    std::uint8_t visitMark;  // 1 only while a visit has yet to reach the event
    std::uint8_t heapData;  // data came from malloc (else from the file's arena)
    std::uint8_t unused;
    // Types 0-6: channel, then the two kind fields. Type 7: field1 = data
    // length, data. Type 8: field1 = meta number, field2 = data length, data.
    int field1;
    int field2;
    union {
        int field3;
        unsigned char* data;
    };
};
static_assert(sizeof(MidiFileEvent) == 64, "one cache line per event");

struct MidiFileTrack {
    MidiFile* file;
    int number;
    int endTick;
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
    midi::EventPool pool;
    long heapBuffers = 0;  // live events whose data came from malloc
};

namespace midi {

// A new event of the track's file with the given tick and type, all kind
// fields 0, linked nowhere.
inline MidiFileEvent* newEvent(MidiFileTrack* track, int tick, int type) {
    MidiFileEvent* event = track->file->pool.allocate();
    event->track = track;
    event->previousInTrack = event->nextInTrack = nullptr;
    event->previousInFile = event->nextInFile = nullptr;
    event->tick = tick;
    event->type = static_cast<std::uint8_t>(type);
    event->visitMark = 0;
    event->heapData = 0;
    event->unused = 0;
    event->field1 = 0;
    event->field2 = 0;
    if (type == MidiFileEventType_Sysex || type == MidiFileEventType_Meta) {
        event->data = nullptr;
    } else {
        event->field3 = 0;
    }
    return event;
}

// Links the event into its track's list and the file's list after every event
// of a tick not above its own (walking back from the ends), and raises the
// track's end tick to the event's tick if needed.
void insertEvent(MidiFileEvent* event);

// Links the event at the end of its track's list only (its tick must not be
// below the last one's) and raises the end tick. The loader's way: the file's
// list is then built once by mergeTracksIntoFileList().
inline void appendToTrack(MidiFileEvent* event) {
    MidiFileTrack* track = event->track;
    event->previousInTrack = track->last;
    if (track->last != nullptr) {
        track->last->nextInTrack = event;
    } else {
        track->first = event;
    }
    track->last = event;
    if (event->tick > track->endTick) track->endTick = event->tick;
}

// Builds the whole-file list from the track lists, which must hold every event
// of the file while the file's list is empty: the same list as inserting
// every event track by track with insertEvent(), in linear time.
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
