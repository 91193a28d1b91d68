// Events: creation on a track, place in the lists, typed and derived accessors.

#include <climits>
#include <cmath>
#include <cstring>

#include "midi/MidiFile.h"
#include "midi/MidiFileObjects.h"

namespace {

// Builds MIDI events on a track, keeps them sorted by tick, and reads or edits them by kind. The
// create functions check their input, fill the three integer fields or a copied payload, and then
// link the event into its track's list and the file's list. What a field holds depends on the
// type: channel messages keep the channel in field1, sysex events keep their length there, and
// meta events keep their number in field1 and their length in field2. The accessors therefore test
// the type before touching a field, and report null or a mismatch with -1, null or 0.
constexpr int kMetaLyric = 5;
constexpr int kMetaMarker = 6;
constexpr int kMetaTempo = 81;
constexpr int kMetaTimeSignature = 88;

bool isType(const MidiFileEvent* event, int type) { return event != nullptr && event->type == type; }

// The type test has to come first: field1 is a meta number only on meta events, while on a channel
// message the same field holds the channel.
bool isMeta(const MidiFileEvent* event, int number) {
    return isType(event, MidiFileEventType_Meta) && event->field1 == number;
}

// MIDI lets a note on with velocity 0 stand for a note off, so the type alone does not tell a
// start from an end. A negative velocity, which the setters here do not refuse, makes a note on
// neither of the two.
bool isNoteStart(const MidiFileEvent* event) { return isType(event, MidiFileEventType_NoteOn) && event->field3 > 0; }

bool isZeroVelocityNoteOn(const MidiFileEvent* event) {
    return isType(event, MidiFileEventType_NoteOn) && event->field3 == 0;
}

bool isNoteEnd(const MidiFileEvent* event) {
    return isType(event, MidiFileEventType_NoteOff) || isZeroVelocityNoteOn(event);
}

// Shared path of the typed channel creators. The values are stored as given, with no range check;
// masking happens later, when MidiFileVoiceEvent_getData packs them. insertEvent places the event
// by tick alone, behind events already at that tick, so creation order decides the order within a
// tick.
MidiFileEvent* createChannelEvent(MidiFileTrack* track, int tick, int type, int channel, int a, int b) {
    if (track == nullptr) return nullptr;
    MidiFileEvent* event = midi::newEvent(track, tick, type);
    event->field1 = channel;
    event->field2 = a;
    event->field3 = b;
    midi::insertEvent(event);
    return event;
}

// Microseconds per quarter note, big-endian. Clamped to what 3 bytes can hold
// and to at least 1 (0 would be no tempo at all).
bool tempoBytes(float beats_per_minute, unsigned char out[3]) {
    // NaN and infinity fail the first test, zero and negative values the second, so the division
    // below has a positive, finite divisor.
    if (!std::isfinite(beats_per_minute) || !(beats_per_minute > 0.0f)) return false;
    const double us = 60000000.0 / static_cast<double>(beats_per_minute);
    // The limit is applied before the cast because converting a double too large for unsigned is
    // undefined. 120 beats give 500000, stored as 07 A1 20. 3 beats would need 20000000, so
    // 16777215 is stored and reads back as about 3.58. Fractions are cut off, so a tempo may not
    // read back exactly.
    unsigned value = us >= 16777215.0 ? 16777215u : static_cast<unsigned>(us);
    if (value == 0) value = 1;
    out[0] = static_cast<unsigned char>(value >> 16);
    out[1] = static_cast<unsigned char>(value >> 8);
    out[2] = static_cast<unsigned char>(value);
    return true;
}

// Fills the four payload bytes of a time signature. The denominator has to be a power of two from
// 1 to 128, since the format stores its exponent; anything else returns false with the output
// untouched. 6/8 gives 6, 3, 12, 8.
bool timeSignatureBytes(int numerator, int denominator, unsigned char out[4]) {
    int power = -1;
    for (int p = 0; p <= 7; ++p) {
        if (denominator == (1 << p)) power = p;
    }
    if (power < 0) return false;
    out[0] = static_cast<unsigned char>(numerator & 0xFF);
    out[1] = static_cast<unsigned char>(power);
    // MIDI clocks per metronome click: a quarter note has 24, a whole note 96, so a denominator of
    // 4 gives 24. The check on power has already ruled out a zero denominator.
    out[2] = static_cast<unsigned char>(96 / denominator);
    // The number of notated 32nd notes in a quarter note, 8 in the usual notation.
    out[3] = 8;
    return true;
}

// Accepts the statuses that carry a channel in their low four bits. Values below 0x80 are data
// bytes, and those from 0xF0 up are system messages with no channel. Callers pass only the lowest
// byte of the packed value.
bool isChannelStatus(int status) { return status >= 0x80 && status <= 0xEF; }

// Sets type and kind fields from a packed channel message whose status has
// been checked.
void decodeVoice(MidiFileEvent* event, int data) {
    const unsigned packed = static_cast<unsigned>(data);
    const int status = static_cast<int>(packed & 0xFF);
    const int first = static_cast<int>((packed >> 8) & 0xFF);
    const int second = static_cast<int>((packed >> 16) & 0xFF);
    // The high half of the status, 8 to 14, becomes type 0 to 6, so the enum values must follow
    // the order of the MIDI statuses; MidiFileVoiceEvent_getData adds the 8 back. For 0x403C90 the
    // status is 0x90, which gives type 1, channel 0, field2 60 and field3 64.
    event->type = static_cast<unsigned>((status >> 4) - 8) & 0xFu;
    event->field1 = status & 0x0F;
    switch (event->type) {
        case MidiFileEventType_ProgramChange:
        case MidiFileEventType_ChannelPressure:
            // These messages have one data byte. The third packed byte is ignored and field3 is
            // cleared, so nothing from an earlier message stays behind when an event is
            // overwritten.
            event->field2 = first;
            event->field3 = 0;
            break;
        case MidiFileEventType_PitchWheel:
            // The wheel value is 14 bits wide with the low seven bits first: bytes 0 and 64 give 0
            // + (64 << 7) = 8192, the centre position.
            event->field2 = first + (second << 7);
            event->field3 = 0;
            break;
        default:
            event->field2 = first;
            event->field3 = second;
            break;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation

MidiFileEvent* MidiFileTrack_createNoteOffEvent(MidiFileTrack* track, int tick, int channel, int note, int velocity) {
    return createChannelEvent(track, tick, MidiFileEventType_NoteOff, channel, note, velocity);
}

MidiFileEvent* MidiFileTrack_createNoteOnEvent(MidiFileTrack* track, int tick, int channel, int note, int velocity) {
    return createChannelEvent(track, tick, MidiFileEventType_NoteOn, channel, note, velocity);
}

MidiFileEvent* MidiFileTrack_createKeyPressureEvent(MidiFileTrack* track, int tick, int channel, int note,
                                                    int amount) {
    return createChannelEvent(track, tick, MidiFileEventType_KeyPressure, channel, note, amount);
}

MidiFileEvent* MidiFileTrack_createControlChangeEvent(MidiFileTrack* track, int tick, int channel, int number,
                                                      int value) {
    return createChannelEvent(track, tick, MidiFileEventType_ControlChange, channel, number, value);
}

MidiFileEvent* MidiFileTrack_createProgramChangeEvent(MidiFileTrack* track, int tick, int channel, int number) {
    return createChannelEvent(track, tick, MidiFileEventType_ProgramChange, channel, number, 0);
}

MidiFileEvent* MidiFileTrack_createChannelPressureEvent(MidiFileTrack* track, int tick, int channel, int amount) {
    return createChannelEvent(track, tick, MidiFileEventType_ChannelPressure, channel, amount, 0);
}

MidiFileEvent* MidiFileTrack_createPitchWheelEvent(MidiFileTrack* track, int tick, int channel, int value) {
    return createChannelEvent(track, tick, MidiFileEventType_PitchWheel, channel, value, 0);
}

MidiFileEvent* MidiFileTrack_createSysexEvent(MidiFileTrack* track, int tick, int data_length,
                                              const unsigned char* data) {
    if (track == nullptr || data_length <= 0 || data == nullptr) return nullptr;
    MidiFileEvent* event = midi::newEvent(track, tick, MidiFileEventType_Sysex);
    // Copies the bytes, so the caller keeps its own buffer. The event must already have its type,
    // because replaceData uses it to choose the field for the length: field1 for sysex, field2 for
    // meta.
    midi::replaceData(event, data_length, data);
    midi::insertEvent(event);
    return event;
}

MidiFileEvent* MidiFileTrack_createMetaEvent(MidiFileTrack* track, int tick, int number, int data_length,
                                             const unsigned char* data) {
    // Unlike sysex, a meta event may have an empty payload, and data may be null in that case
    // only.
    if (track == nullptr || data_length < 0 || (data == nullptr && data_length > 0)) return nullptr;
    MidiFileEvent* event = midi::newEvent(track, tick, MidiFileEventType_Meta);
    event->field1 = number;
    midi::replaceData(event, data_length, data);
    midi::insertEvent(event);
    return event;
}

MidiFileEvent* MidiFileTrack_createTempoEvent(MidiFileTrack* track, int tick, float beats_per_minute) {
    unsigned char bytes[3];
    if (track == nullptr || !tempoBytes(beats_per_minute, bytes)) return nullptr;
    return MidiFileTrack_createMetaEvent(track, tick, kMetaTempo, 3, bytes);
}

MidiFileEvent* MidiFileTrack_createTimeSignatureEvent(MidiFileTrack* track, int tick, int numerator,
                                                      int denominator) {
    unsigned char bytes[4];
    if (track == nullptr || !timeSignatureBytes(numerator, denominator, bytes)) return nullptr;
    return MidiFileTrack_createMetaEvent(track, tick, kMetaTimeSignature, 4, bytes);
}

static MidiFileEvent* createTextEvent(MidiFileTrack* track, int tick, int number, const char* text) {
    if (track == nullptr || text == nullptr) return nullptr;
    const size_t length = std::strlen(text);
    // The length is passed on as an int, so a longer text would not survive the cast. The limit
    // also leaves room within an int for the zero byte that replaceData adds to meta payloads.
    if (length > INT_MAX - 1) return nullptr;
    return MidiFileTrack_createMetaEvent(track, tick, number, static_cast<int>(length),
                                         reinterpret_cast<const unsigned char*>(text));
}

MidiFileEvent* MidiFileTrack_createLyricEvent(MidiFileTrack* track, int tick, const char* text) {
    return createTextEvent(track, tick, kMetaLyric, text);
}

MidiFileEvent* MidiFileTrack_createMarkerEvent(MidiFileTrack* track, int tick, const char* text) {
    return createTextEvent(track, tick, kMetaMarker, text);
}

// Returns the start only; the end can be found with MidiFileNoteStartEvent_getNoteEndEvent. The
// start is created first so that, when both ticks are equal, the end lands behind it, where that
// forward search looks. For the same reason end_tick should not lie before tick, which is not
// checked. A start_velocity of 0 makes the first event a note end as well.
MidiFileEvent* MidiFileTrack_createNoteStartAndEndEvents(MidiFileTrack* track, int tick, int end_tick,
                                                         int channel, int note, int start_velocity,
                                                         int end_velocity) {
    if (track == nullptr) return nullptr;
    MidiFileEvent* start = MidiFileTrack_createNoteOnEvent(track, tick, channel, note, start_velocity);
    MidiFileTrack_createNoteOffEvent(track, end_tick, channel, note, end_velocity);
    return start;
}

// Creates a channel message from a packed int: status in the lowest byte, then the two data bytes.
// The top byte is ignored.
MidiFileEvent* MidiFileTrack_createVoiceEvent(MidiFileTrack* track, int tick, int data) {
    if (track == nullptr || !isChannelStatus(data & 0xFF)) return nullptr;
    // The type given here is provisional: decodeVoice sets the real one from the status before the
    // event is linked.
    MidiFileEvent* event = midi::newEvent(track, tick, MidiFileEventType_NoteOff);
    decodeVoice(event, data);
    midi::insertEvent(event);
    return event;
}

// ---------------------------------------------------------------------------
// Place in the lists

int MidiFileEvent_delete(MidiFileEvent* event) {
    if (event == nullptr) return -1;
    // Unlinking must come first, since it reads the event's neighbours and destroyEvent hands the
    // slot back to the pool. The caller's pointer is dead afterwards. The track's endTick is not
    // lowered, even when its last event goes.
    midi::unlinkEvent(event);
    midi::destroyEvent(event);
    return 0;
}

MidiFileTrack* MidiFileEvent_getTrack(MidiFileEvent* event) { return event ? midi::trackOf(event) : nullptr; }

MidiFileEvent* MidiFileEvent_getPreviousEventInTrack(MidiFileEvent* event) {
    return event ? midi::previousInTrack(event) : nullptr;
}

MidiFileEvent* MidiFileEvent_getNextEventInTrack(MidiFileEvent* event) {
    return event ? midi::nextInTrack(event) : nullptr;
}

// Without a suffix, previous and next mean within the track; the InFile variants walk the events
// of all tracks merged by tick.
MidiFileEvent* MidiFileEvent_getPreviousEvent(MidiFileEvent* event) { return MidiFileEvent_getPreviousEventInTrack(event); }

MidiFileEvent* MidiFileEvent_getNextEvent(MidiFileEvent* event) { return MidiFileEvent_getNextEventInTrack(event); }

MidiFileEvent* MidiFileEvent_getPreviousEventInFile(MidiFileEvent* event) {
    return event ? midi::previousInFile(event) : nullptr;
}

MidiFileEvent* MidiFileEvent_getNextEventInFile(MidiFileEvent* event) {
    return event ? midi::nextInFile(event) : nullptr;
}

int MidiFileEvent_getTick(MidiFileEvent* event) { return event ? event->tick : -1; }

int MidiFileEvent_setTick(MidiFileEvent* event, int tick) {
    if (event == nullptr) return -1;
    // Both lists are sorted by tick and insertEvent relies on that when it searches from the back,
    // so the event leaves them before its tick changes. It re-enters behind others at the new
    // tick, which means that even setting the current tick again can change its place. endTick can
    // grow here but does not shrink.
    midi::unlinkEvent(event);
    event->tick = tick;
    midi::insertEvent(event);
    return 0;
}

int MidiFileEvent_getType(MidiFileEvent* event) { return event ? event->type : -1; }

int MidiFileEvent_isNoteEvent(MidiFileEvent* event) {
    return isType(event, MidiFileEventType_NoteOff) || isType(event, MidiFileEventType_NoteOn);
}

int MidiFileEvent_isNoteStartEvent(MidiFileEvent* event) { return isNoteStart(event); }

int MidiFileEvent_isNoteEndEvent(MidiFileEvent* event) { return isNoteEnd(event); }

int MidiFileEvent_isTempoEvent(MidiFileEvent* event) { return isMeta(event, kMetaTempo); }

int MidiFileEvent_isTimeSignatureEvent(MidiFileEvent* event) { return isMeta(event, kMetaTimeSignature); }

int MidiFileEvent_isLyricEvent(MidiFileEvent* event) { return isMeta(event, kMetaLyric); }

int MidiFileEvent_isMarkerEvent(MidiFileEvent* event) { return isMeta(event, kMetaMarker); }

int MidiFileEvent_isVoiceEvent(MidiFileEvent* event) {
    // Relies on the channel message types having the lowest enum values, with the pitch wheel as
    // the last of them.
    return event != nullptr && event->type <= MidiFileEventType_PitchWheel;
}

// ---------------------------------------------------------------------------
// Typed accessors: one getter and one setter per kind field.

#define MIDI_FIELD_ACCESSORS(Prefix, Type, Name, field)           \
    int Prefix##_get##Name(MidiFileEvent* event) {               \
        return isType(event, Type) ? event->field : -1;          \
    }                                                            \
    int Prefix##_set##Name(MidiFileEvent* event, int value) {    \
        if (!isType(event, Type)) return -1;                     \
        event->field = value;                                    \
        return 0;                                                \
    }

// Each use makes a getter and a setter for one field. The setters store any int and leave the
// lists alone, since order depends on the tick only. Some fields also decide what an event counts
// as: a note on set to velocity 0 becomes a note end, and a new meta number changes the kind while
// the payload stays as it was.
MIDI_FIELD_ACCESSORS(MidiFileNoteOffEvent, MidiFileEventType_NoteOff, Channel, field1)
MIDI_FIELD_ACCESSORS(MidiFileNoteOffEvent, MidiFileEventType_NoteOff, Note, field2)
MIDI_FIELD_ACCESSORS(MidiFileNoteOffEvent, MidiFileEventType_NoteOff, Velocity, field3)
MIDI_FIELD_ACCESSORS(MidiFileNoteOnEvent, MidiFileEventType_NoteOn, Channel, field1)
MIDI_FIELD_ACCESSORS(MidiFileNoteOnEvent, MidiFileEventType_NoteOn, Note, field2)
MIDI_FIELD_ACCESSORS(MidiFileNoteOnEvent, MidiFileEventType_NoteOn, Velocity, field3)
MIDI_FIELD_ACCESSORS(MidiFileKeyPressureEvent, MidiFileEventType_KeyPressure, Channel, field1)
MIDI_FIELD_ACCESSORS(MidiFileKeyPressureEvent, MidiFileEventType_KeyPressure, Note, field2)
MIDI_FIELD_ACCESSORS(MidiFileKeyPressureEvent, MidiFileEventType_KeyPressure, Amount, field3)
MIDI_FIELD_ACCESSORS(MidiFileControlChangeEvent, MidiFileEventType_ControlChange, Channel, field1)
MIDI_FIELD_ACCESSORS(MidiFileControlChangeEvent, MidiFileEventType_ControlChange, Number, field2)
MIDI_FIELD_ACCESSORS(MidiFileControlChangeEvent, MidiFileEventType_ControlChange, Value, field3)
MIDI_FIELD_ACCESSORS(MidiFileProgramChangeEvent, MidiFileEventType_ProgramChange, Channel, field1)
MIDI_FIELD_ACCESSORS(MidiFileProgramChangeEvent, MidiFileEventType_ProgramChange, Number, field2)
MIDI_FIELD_ACCESSORS(MidiFileChannelPressureEvent, MidiFileEventType_ChannelPressure, Channel, field1)
MIDI_FIELD_ACCESSORS(MidiFileChannelPressureEvent, MidiFileEventType_ChannelPressure, Amount, field2)
MIDI_FIELD_ACCESSORS(MidiFilePitchWheelEvent, MidiFileEventType_PitchWheel, Channel, field1)
MIDI_FIELD_ACCESSORS(MidiFilePitchWheelEvent, MidiFileEventType_PitchWheel, Value, field2)
MIDI_FIELD_ACCESSORS(MidiFileMetaEvent, MidiFileEventType_Meta, Number, field1)

#undef MIDI_FIELD_ACCESSORS

int MidiFileSysexEvent_getDataLength(MidiFileEvent* event) {
    return isType(event, MidiFileEventType_Sysex) ? event->field1 : -1;
}

unsigned char* MidiFileSysexEvent_getData(MidiFileEvent* event) {
    // The pointer leads to the event's own buffer, not a copy. Do not keep it across a call that
    // replaces the data or deletes the event.
    return isType(event, MidiFileEventType_Sysex) ? event->data : nullptr;
}

int MidiFileSysexEvent_setData(MidiFileEvent* event, int data_length, const unsigned char* data) {
    if (!isType(event, MidiFileEventType_Sysex) || data_length <= 0 || data == nullptr) return -1;
    midi::replaceData(event, data_length, data);
    return 0;
}

int MidiFileMetaEvent_getDataLength(MidiFileEvent* event) {
    return isType(event, MidiFileEventType_Meta) ? event->field2 : -1;
}

unsigned char* MidiFileMetaEvent_getData(MidiFileEvent* event) {
    return isType(event, MidiFileEventType_Meta) ? event->data : nullptr;
}

int MidiFileMetaEvent_setData(MidiFileEvent* event, int data_length, const unsigned char* data) {
    // An empty payload is refused here, though MidiFileTrack_createMetaEvent accepts one; on
    // refusal the event keeps its old data. The text setters go through this check too.
    if (!isType(event, MidiFileEventType_Meta) || data_length <= 0 || data == nullptr) return -1;
    midi::replaceData(event, data_length, data);
    return 0;
}

// ---------------------------------------------------------------------------
// Note starts and ends

int MidiFileNoteStartEvent_getChannel(MidiFileEvent* event) {
    return isNoteStart(event) ? MidiFileNoteOnEvent_getChannel(event) : -1;
}

int MidiFileNoteStartEvent_setChannel(MidiFileEvent* event, int channel) {
    return isNoteStart(event) ? MidiFileNoteOnEvent_setChannel(event, channel) : -1;
}

int MidiFileNoteStartEvent_getNote(MidiFileEvent* event) {
    return isNoteStart(event) ? MidiFileNoteOnEvent_getNote(event) : -1;
}

int MidiFileNoteStartEvent_setNote(MidiFileEvent* event, int note) {
    return isNoteStart(event) ? MidiFileNoteOnEvent_setNote(event, note) : -1;
}

int MidiFileNoteStartEvent_getVelocity(MidiFileEvent* event) {
    return isNoteStart(event) ? MidiFileNoteOnEvent_getVelocity(event) : -1;
}

int MidiFileNoteStartEvent_setVelocity(MidiFileEvent* event, int velocity) {
    // A velocity of 0 is accepted and turns the event into a note end, so later calls to the note
    // start accessors on it return -1.
    return isNoteStart(event) ? MidiFileNoteOnEvent_setVelocity(event, velocity) : -1;
}

MidiFileEvent* MidiFileNoteStartEvent_getNoteEndEvent(MidiFileEvent* event) {
    if (!isNoteStart(event)) return nullptr;
    // Takes the nearest later end with the same channel and note, walking the track one event at a
    // time. Overlapping notes on one key are not paired off: with starts at ticks 0 and 10 and
    // ends at 20 and 30, both starts yield the end at 20.
    for (MidiFileEvent* e = midi::nextInTrack(event); e != nullptr; e = midi::nextInTrack(e)) {
        if (isNoteEnd(e) && e->field1 == event->field1 && e->field2 == event->field2) return e;
    }
    return nullptr;
}

int MidiFileNoteEndEvent_getChannel(MidiFileEvent* event) { return isNoteEnd(event) ? event->field1 : -1; }

int MidiFileNoteEndEvent_setChannel(MidiFileEvent* event, int channel) {
    if (!isNoteEnd(event)) return -1;
    event->field1 = channel;
    return 0;
}

int MidiFileNoteEndEvent_getNote(MidiFileEvent* event) { return isNoteEnd(event) ? event->field2 : -1; }

int MidiFileNoteEndEvent_setNote(MidiFileEvent* event, int note) {
    if (!isNoteEnd(event)) return -1;
    event->field2 = note;
    return 0;
}

int MidiFileNoteEndEvent_getVelocity(MidiFileEvent* event) {
    // Only a real note off carries a release velocity. The other form of note end reports 0, and
    // -1 means that the event is no note end.
    if (isType(event, MidiFileEventType_NoteOff)) return event->field3;
    return isZeroVelocityNoteOn(event) ? 0 : -1;
}

// On a true note off this is a plain store. On a note on with velocity 0 the event is replaced, so
// the caller's pointer is invalid after success and the new event has to be looked up again. The
// replacement goes behind other events at the same tick.
int MidiFileNoteEndEvent_setVelocity(MidiFileEvent* event, int velocity) {
    if (isType(event, MidiFileEventType_NoteOff)) {
        event->field3 = velocity;
        return 0;
    }
    if (!isZeroVelocityNoteOn(event)) return -1;
    // A note on cannot carry a release velocity: it becomes a note off.
    MidiFileTrack_createNoteOffEvent(midi::trackOf(event), event->tick, event->field1, event->field2, velocity);
    // Deleted only now, because the call above still reads the track, tick, channel and note from
    // the old event.
    MidiFileEvent_delete(event);
    return 0;
}

MidiFileEvent* MidiFileNoteEndEvent_getNoteStartEvent(MidiFileEvent* event) {
    if (!isNoteEnd(event)) return nullptr;
    // Mirror of the forward search, but not its inverse when notes overlap: with starts at 0 and
    // 10 and ends at 20 and 30, both ends lead back to the start at 10.
    for (MidiFileEvent* e = midi::previousInTrack(event); e != nullptr; e = midi::previousInTrack(e)) {
        if (isNoteStart(e) && e->field1 == event->field1 && e->field2 == event->field2) return e;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Tempo, time signature, lyric, marker

float MidiFileTempoEvent_getTempo(MidiFileEvent* event) {
    // A tempo event can also be made through the general meta functions with any payload, so the
    // length is checked before three bytes are read.
    if (!isMeta(event, kMetaTempo) || event->field2 < 3) return -1.0f;
    const unsigned char* d = event->data;
    const unsigned us = (static_cast<unsigned>(d[0]) << 16) | (static_cast<unsigned>(d[1]) << 8) | d[2];
    // Three zero bytes would divide by zero below, so they count as no tempo.
    if (us == 0) return -1.0f;
    return static_cast<float>(60000000.0 / us);
}

int MidiFileTempoEvent_setTempo(MidiFileEvent* event, float beats_per_minute) {
    unsigned char bytes[3];
    if (!isMeta(event, kMetaTempo) || !tempoBytes(beats_per_minute, bytes)) return -1;
    return MidiFileMetaEvent_setData(event, 3, bytes);
}

int MidiFileTimeSignatureEvent_getNumerator(MidiFileEvent* event) {
    if (!isMeta(event, kMetaTimeSignature) || event->field2 < 1) return -1;
    return event->data[0];
}

int MidiFileTimeSignatureEvent_getDenominator(MidiFileEvent* event) {
    // The byte is an exponent: 3 means 1 << 3 = 8. Values above 7 are refused, matching the
    // largest denominator timeSignatureBytes writes and keeping the shift within an int.
    if (!isMeta(event, kMetaTimeSignature) || event->field2 < 2 || event->data[1] > 7) return -1;
    return 1 << event->data[1];
}

int MidiFileTimeSignatureEvent_setTimeSignature(MidiFileEvent* event, int numerator, int denominator) {
    unsigned char bytes[4];
    if (!timeSignatureBytes(numerator, denominator, bytes)) return -1;
    return MidiFileMetaEvent_setData(event, 4, bytes);
}

static int setText(MidiFileEvent* event, const char* text) {
    if (text == nullptr) return -1;
    const size_t length = std::strlen(text);
    if (length > INT_MAX - 1) return -1;
    return MidiFileMetaEvent_setData(event, static_cast<int>(length), reinterpret_cast<const unsigned char*>(text));
}

const char* MidiFileLyricEvent_getText(MidiFileEvent* event) {
    // The cast to a C string works because replaceData ends meta payloads with a zero byte that
    // field2 does not count. The text belongs to the event and is replaced by the next setter
    // call.
    return isMeta(event, kMetaLyric) ? reinterpret_cast<const char*>(event->data) : nullptr;
}

int MidiFileLyricEvent_setText(MidiFileEvent* event, const char* text) {
    return isMeta(event, kMetaLyric) ? setText(event, text) : -1;
}

const char* MidiFileMarkerEvent_getText(MidiFileEvent* event) {
    return isMeta(event, kMetaMarker) ? reinterpret_cast<const char*>(event->data) : nullptr;
}

int MidiFileMarkerEvent_setText(MidiFileEvent* event, const char* text) {
    return isMeta(event, kMetaMarker) ? setText(event, text) : -1;
}

// ---------------------------------------------------------------------------
// Packed channel messages

int MidiFileVoiceEvent_getData(MidiFileEvent* event) {
    // 0 cannot be mistaken for a message, since a packed one has at least 0x80 in its lowest byte.
    if (!MidiFileEvent_isVoiceEvent(event)) return 0;
    // Reverses decodeVoice: type 1 on channel 2 gives 0x92. Only the low four bits of the channel
    // fit, so a stored channel of 17 is packed as 1.
    const unsigned status = (static_cast<unsigned>(event->type + 8) << 4) | (static_cast<unsigned>(event->field1) & 0x0F);
    unsigned first;
    unsigned second;
    switch (event->type) {
        case MidiFileEventType_ProgramChange:
        case MidiFileEventType_ChannelPressure:
            first = static_cast<unsigned>(event->field2) & 0xFF;
            second = 0;
            break;
        case MidiFileEventType_PitchWheel:
            // Splits the wheel value back into its seven low bits and the rest: 8192 gives 0 and
            // 64.
            first = static_cast<unsigned>(event->field2) & 0x7F;
            second = static_cast<unsigned>(event->field2 >> 7) & 0xFF;
            break;
        default:
            first = static_cast<unsigned>(event->field2) & 0xFF;
            second = static_cast<unsigned>(event->field3) & 0xFF;
            break;
    }
    return static_cast<int>(status | (first << 8) | (second << 16));
}

int MidiFileVoiceEvent_setData(MidiFileEvent* event, int data) {
    if (event == nullptr || !isChannelStatus(data & 0xFF)) return -1;
    // Must run before decodeVoice: releaseData acts only while the type is still sysex or meta, so
    // once the type is overwritten the old buffer would never be freed or uncounted. Events of any
    // type are accepted and become channel messages, keeping their tick and place in the lists.
    midi::releaseData(event);
    decodeVoice(event, data);
    return 0;
}
