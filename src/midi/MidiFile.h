#pragma once
// The MIDI file library: a Standard MIDI File held in memory as a file, its
// tracks and their events, read from and written to disk, with conversions
// between ticks and musical or clock time.
//
// Conventions for every function below:
// - Handles are opaque. A file owns its tracks, a track its events, an event
//   its data buffer. A handle to a deleted event or track, or to anything of a
//   freed file, must not be used again.
// - Every object argument is checked for null. Failure is a return value:
//   -1 (int results), -1.0 (float results) or null (handles and data); a
//   setter or action that fails changes nothing. Success of an action is 0.
// - Typed accessors (MidiFileNoteOnEvent_..., MidiFileTempoEvent_...) also
//   fail when the event is not of their kind. No setter checks value ranges.
// - Ticks are absolute (counted from the start of the song), never deltas.
// - Data passed in is copied. Data and texts handed out stay owned by the
//   event and are valid until its data is replaced or it is deleted.
// - Memory exhaustion is not reported: the program stops (as new does).
// - One thread at a time; the string conversions share per-file scratch
//   objects.

// ---------------------------------------------------------------------------
// Handles and constants

struct MidiFile;
struct MidiFileTrack;
struct MidiFileEvent;
struct MidiFileMeasureBeat;
struct MidiFileMeasureBeatTick;
struct MidiFileHourMinuteSecond;
struct MidiFileHourMinuteSecondFrame;

// MidiFile_getDivisionType values.
enum MidiFileDivisionType {
    MidiFileDivisionType_Ppq = 0,           // resolution = ticks per quarter note
    MidiFileDivisionType_Smpte24 = 1,       // resolution = ticks per frame, 24 frames/s
    MidiFileDivisionType_Smpte25 = 2,       // 25 frames/s
    MidiFileDivisionType_Smpte30Drop = 3,   // 29.97 frames/s
    MidiFileDivisionType_Smpte30 = 4,       // 30 frames/s
};

// MidiFileEvent_getType values.
enum MidiFileEventType {
    MidiFileEventType_NoteOff = 0,          // fields: channel, note, velocity
    MidiFileEventType_NoteOn = 1,           // channel, note, velocity
    MidiFileEventType_KeyPressure = 2,      // channel, note, amount
    MidiFileEventType_ControlChange = 3,    // channel, number, value
    MidiFileEventType_ProgramChange = 4,    // channel, number
    MidiFileEventType_ChannelPressure = 5,  // channel, amount
    MidiFileEventType_PitchWheel = 6,       // channel, value (14 bits)
    MidiFileEventType_Sysex = 7,            // data length, data
    MidiFileEventType_Meta = 8,             // meta number, data length, data
};

// Called once per visited event. The visitor may delete the event it is
// handed, give it a new tick, and create events (those are not visited);
// it must not delete any other event of the list being visited.
typedef void (*MidiFileEventVisitor)(MidiFileEvent* event, void* user_data);

// ---------------------------------------------------------------------------
// File

// A new empty file. Not validated. Ticks per beat: the resolution for division
// type 0, else 960. Frames per second: 24, 25, 29.97, 30 for types 1-4, else 30.
MidiFile* MidiFile_new(int file_format, int division_type, int resolution);
// Frees the file with every track, event and scratch object. 0, or -1 for null.
int MidiFile_free(MidiFile* midi_file);

// Reads a Standard MIDI File (format 0, 1 or 2, plain or in a RIFF "RMID"
// wrapper). The name is resolved by engine::FileUtils (resource name or full
// path). The data is first copied to the working file "test.mid" in the
// writable directory, which every load shares and leaves behind, so loads
// must not overlap; a copy that cannot be written whole is logged (and not
// left cut short), and the song is read from the data in memory instead.
// Null for a missing name, an empty or unreadable file, no "MThd" header
// where one is due, or more events than the load event limit (logged; the
// load stops at the first event past it, so memory stays bounded).
// A data byte where a status is due continues the last channel status (meta
// and system exclusive events leave it as it was); before the first channel
// status it is read again as a delta time. Reading never leaves the file,
// whatever its lengths claim. When the file
// ends early (before all track chunks of the header, inside a chunk, a delta
// time or an event), the load stops and returns the file with the tracks read
// so far; a cut-short event is dropped. A file that ends inside the six header
// bytes gives null. Ticks that would pass 2147483647 stay at 2147483647. An
// event that runs past the stated end of its chunk is kept and reading goes on
// at that end; since lying lengths could make the same bytes be read again
// and again, the data of all events of one load may not exceed the file's
// size: an event that would pass it ends the load like the end of the file.
// A big file's whole-file list is built by up to four threads, in parts of
// its time; they have all finished when the load returns.
MidiFile* MidiFile_load(const char* filename);
// Most events one MidiFile_load may read (default 4000000); returns the old limit, -1 (unchanged) if negative.
int MidiFile_setLoadEventLimit(int event_limit);
// Writes a plain Standard MIDI File (no running status; one "MTrk" per track,
// each closed by an end-of-track at the track's end tick). 0, or -1 for a null
// argument or a file that cannot be opened ("wb"); later write errors are not
// reported. A division type outside 0-4 is written as ticks per quarter note:
// the resolution's low 15 bits. Channels are written & 0x0F, data bytes & 0x7F,
// meta numbers & 0xFF, delta times modulo 2^28 (negative ticks do not survive).
int MidiFile_save(MidiFile* midi_file, const char* filename);

int MidiFile_getFileFormat(MidiFile* midi_file);
int MidiFile_setFileFormat(MidiFile* midi_file, int file_format);
// Setting the division type or resolution does not change ticks per beat or
// frames per second; those have setters of their own.
int MidiFile_getDivisionType(MidiFile* midi_file);
int MidiFile_setDivisionType(MidiFile* midi_file, int division_type);
int MidiFile_getResolution(MidiFile* midi_file);
int MidiFile_setResolution(MidiFile* midi_file, int resolution);
int MidiFile_getNumberOfTicksPerBeat(MidiFile* midi_file);
int MidiFile_setNumberOfTicksPerBeat(MidiFile* midi_file, int number_of_ticks_per_beat);
float MidiFile_getNumberOfFramesPerSecond(MidiFile* midi_file);
int MidiFile_setNumberOfFramesPerSecond(MidiFile* midi_file, float number_of_frames_per_second);

// A new empty track (end tick 0) appended to the track list; its number is the
// old number of tracks.
MidiFileTrack* MidiFile_createTrack(MidiFile* midi_file);
int MidiFile_getNumberOfTracks(MidiFile* midi_file);
// The track with this 0-based number. When there is none: with create non-zero
// tracks are appended until it exists, with create 0 null. Negative: null.
MidiFileTrack* MidiFile_getTrackByNumber(MidiFile* midi_file, int number, int create);
MidiFileTrack* MidiFile_getFirstTrack(MidiFile* midi_file);
MidiFileTrack* MidiFile_getLastTrack(MidiFile* midi_file);

// The whole-file event list, in tick order; equal ticks in insertion order
// (for a loaded file: track order, then file order).
MidiFileEvent* MidiFile_getFirstEvent(MidiFile* midi_file);
MidiFileEvent* MidiFile_getLastEvent(MidiFile* midi_file);
// Calls the visitor for every event in whole-file order. -1 for a null file
// or visitor, else 0.
int MidiFile_visitEvents(MidiFile* midi_file, MidiFileEventVisitor visitor, void* user_data);

// ---------------------------------------------------------------------------
// Time conversions. They read the tempo and time-signature events of the
// first track only (before the first: 120 beats per minute, 4/4). Failure
// (-1, -1.0 or null): a null argument, a division type outside 0-4, a
// resolution of 0 (no time base), a result that is not a finite number, or a
// measure or beat count beyond the int range. Tick results outside the int
// range are clamped to it. A tempo event that holds no valid tempo (data
// shorter than 3 bytes, or 0 microseconds per quarter note) and a time
// signature with a missing byte, a numerator of 0 or a denominator byte above
// 7 are skipped: the previous tempo or signature stays in force. So no
// division by zero happens and no infinity or NaN comes out.

float MidiFile_getBeatFromTick(MidiFile* midi_file, int tick);
int MidiFile_getTickFromBeat(MidiFile* midi_file, float beat);
// Seconds. Division types 1-4 ignore tempo events.
float MidiFile_getTimeFromTick(MidiFile* midi_file, int tick);
int MidiFile_getTickFromTime(MidiFile* midi_file, float time);
// Measures and beats count from 1. The set functions fill the given object
// and return 0, or -1 (object unchanged).
int MidiFile_setMeasureBeatFromTick(MidiFile* midi_file, int tick, MidiFileMeasureBeat* measure_beat);
int MidiFile_getTickFromMeasureBeat(MidiFile* midi_file, MidiFileMeasureBeat* measure_beat);
int MidiFile_setMeasureBeatTickFromTick(MidiFile* midi_file, int tick,
                                        MidiFileMeasureBeatTick* measure_beat_tick);
int MidiFile_getTickFromMeasureBeatTick(MidiFile* midi_file, MidiFileMeasureBeatTick* measure_beat_tick);
int MidiFile_setHourMinuteSecondFromTick(MidiFile* midi_file, int tick,
                                         MidiFileHourMinuteSecond* hour_minute_second);
int MidiFile_getTickFromHourMinuteSecond(MidiFile* midi_file, MidiFileHourMinuteSecond* hour_minute_second);
// Frames at the file's number of frames per second.
int MidiFile_setHourMinuteSecondFrameFromTick(MidiFile* midi_file, int tick,
                                              MidiFileHourMinuteSecondFrame* hour_minute_second_frame);
int MidiFile_getTickFromHourMinuteSecondFrame(MidiFile* midi_file,
                                              MidiFileHourMinuteSecondFrame* hour_minute_second_frame);

// Text forms, through the file's own scratch object of each kind: a returned
// text is valid until the next call of the same kind on this file, or until
// the file is freed. Null when the conversion fails.
const char* MidiFile_getMeasureBeatStringFromTick(MidiFile* midi_file, int tick);
int MidiFile_getTickFromMeasureBeatString(MidiFile* midi_file, const char* measure_beat_string);
const char* MidiFile_getMeasureBeatTickStringFromTick(MidiFile* midi_file, int tick);
int MidiFile_getTickFromMeasureBeatTickString(MidiFile* midi_file, const char* measure_beat_tick_string);
const char* MidiFile_getHourMinuteSecondStringFromTick(MidiFile* midi_file, int tick);
int MidiFile_getTickFromHourMinuteSecondString(MidiFile* midi_file, const char* hour_minute_second_string);
const char* MidiFile_getHourMinuteSecondFrameStringFromTick(MidiFile* midi_file, int tick);
int MidiFile_getTickFromHourMinuteSecondFrameString(MidiFile* midi_file,
                                                    const char* hour_minute_second_frame_string);

// Tick of the first marker event of the first track whose whole data equals
// the given text (same length, same bytes); -1 when there is none.
int MidiFile_getTickFromMarker(MidiFile* midi_file, const char* marker);

// ---------------------------------------------------------------------------
// Value objects: a musical or clock position that formats itself as text.
// _toString returns the object's own 32-byte buffer, valid until the next
// _toString on it; a longer text is cut to 31 characters. _parse first resets
// the fields to their values after _new, then reads the fields the text
// supplies (an integer outside the int range is clamped to it); -1 for a null
// object or text.

// Measure (int, from 1) and beat (float, from 1.0). Text "%d:%.3f".
MidiFileMeasureBeat* MidiFileMeasureBeat_new(void);
int MidiFileMeasureBeat_free(MidiFileMeasureBeat* measure_beat);
int MidiFileMeasureBeat_getMeasure(MidiFileMeasureBeat* measure_beat);
int MidiFileMeasureBeat_setMeasure(MidiFileMeasureBeat* measure_beat, int measure);
float MidiFileMeasureBeat_getBeat(MidiFileMeasureBeat* measure_beat);
int MidiFileMeasureBeat_setBeat(MidiFileMeasureBeat* measure_beat, float beat);
const char* MidiFileMeasureBeat_toString(MidiFileMeasureBeat* measure_beat);
int MidiFileMeasureBeat_parse(MidiFileMeasureBeat* measure_beat, const char* text);

// Measure (int, from 1), beat (int, from 1), tick past the beat (float, from
// 0.0). Text "%d:%d:%.3f".
MidiFileMeasureBeatTick* MidiFileMeasureBeatTick_new(void);
int MidiFileMeasureBeatTick_free(MidiFileMeasureBeatTick* measure_beat_tick);
int MidiFileMeasureBeatTick_getMeasure(MidiFileMeasureBeatTick* measure_beat_tick);
int MidiFileMeasureBeatTick_setMeasure(MidiFileMeasureBeatTick* measure_beat_tick, int measure);
int MidiFileMeasureBeatTick_getBeat(MidiFileMeasureBeatTick* measure_beat_tick);
int MidiFileMeasureBeatTick_setBeat(MidiFileMeasureBeatTick* measure_beat_tick, int beat);
float MidiFileMeasureBeatTick_getTick(MidiFileMeasureBeatTick* measure_beat_tick);
int MidiFileMeasureBeatTick_setTick(MidiFileMeasureBeatTick* measure_beat_tick, float tick);
const char* MidiFileMeasureBeatTick_toString(MidiFileMeasureBeatTick* measure_beat_tick);
int MidiFileMeasureBeatTick_parse(MidiFileMeasureBeatTick* measure_beat_tick, const char* text);

// Hour, minute (ints) and second (float), all from 0. Text "%d:%02d:%06.3f".
MidiFileHourMinuteSecond* MidiFileHourMinuteSecond_new(void);
int MidiFileHourMinuteSecond_free(MidiFileHourMinuteSecond* hour_minute_second);
int MidiFileHourMinuteSecond_getHour(MidiFileHourMinuteSecond* hour_minute_second);
int MidiFileHourMinuteSecond_setHour(MidiFileHourMinuteSecond* hour_minute_second, int hour);
int MidiFileHourMinuteSecond_getMinute(MidiFileHourMinuteSecond* hour_minute_second);
int MidiFileHourMinuteSecond_setMinute(MidiFileHourMinuteSecond* hour_minute_second, int minute);
float MidiFileHourMinuteSecond_getSecond(MidiFileHourMinuteSecond* hour_minute_second);
int MidiFileHourMinuteSecond_setSecond(MidiFileHourMinuteSecond* hour_minute_second, float second);
const char* MidiFileHourMinuteSecond_toString(MidiFileHourMinuteSecond* hour_minute_second);
int MidiFileHourMinuteSecond_parse(MidiFileHourMinuteSecond* hour_minute_second, const char* text);

// Hour, minute, second (ints) and frame (float), all from 0. Text
// "%d:%02d:%02d:%.3f".
MidiFileHourMinuteSecondFrame* MidiFileHourMinuteSecondFrame_new(void);
int MidiFileHourMinuteSecondFrame_free(MidiFileHourMinuteSecondFrame* hour_minute_second_frame);
int MidiFileHourMinuteSecondFrame_getHour(MidiFileHourMinuteSecondFrame* hour_minute_second_frame);
int MidiFileHourMinuteSecondFrame_setHour(MidiFileHourMinuteSecondFrame* hour_minute_second_frame, int hour);
int MidiFileHourMinuteSecondFrame_getMinute(MidiFileHourMinuteSecondFrame* hour_minute_second_frame);
int MidiFileHourMinuteSecondFrame_setMinute(MidiFileHourMinuteSecondFrame* hour_minute_second_frame, int minute);
int MidiFileHourMinuteSecondFrame_getSecond(MidiFileHourMinuteSecondFrame* hour_minute_second_frame);
int MidiFileHourMinuteSecondFrame_setSecond(MidiFileHourMinuteSecondFrame* hour_minute_second_frame, int second);
float MidiFileHourMinuteSecondFrame_getFrame(MidiFileHourMinuteSecondFrame* hour_minute_second_frame);
int MidiFileHourMinuteSecondFrame_setFrame(MidiFileHourMinuteSecondFrame* hour_minute_second_frame, float frame);
const char* MidiFileHourMinuteSecondFrame_toString(MidiFileHourMinuteSecondFrame* hour_minute_second_frame);
int MidiFileHourMinuteSecondFrame_parse(MidiFileHourMinuteSecondFrame* hour_minute_second_frame,
                                        const char* text);

// ---------------------------------------------------------------------------
// Track

// Deletes the track and its events; later tracks are renumbered one down.
int MidiFileTrack_delete(MidiFileTrack* track);
MidiFile* MidiFileTrack_getMidiFile(MidiFileTrack* track);
// 0-based position in the file's track list.
int MidiFileTrack_getNumber(MidiFileTrack* track);
// Tick of the track's end-of-track; never below its last event's tick.
int MidiFileTrack_getEndTick(MidiFileTrack* track);
// -1 (unchanged) when the tick is below the last event's tick; an empty track
// takes any value.
int MidiFileTrack_setEndTick(MidiFileTrack* track, int end_tick);
// A new empty track inserted just before the given one, taking its number.
MidiFileTrack* MidiFileTrack_createTrackBefore(MidiFileTrack* track);
MidiFileTrack* MidiFileTrack_getPreviousTrack(MidiFileTrack* track);
MidiFileTrack* MidiFileTrack_getNextTrack(MidiFileTrack* track);
MidiFileEvent* MidiFileTrack_getFirstEvent(MidiFileTrack* track);
MidiFileEvent* MidiFileTrack_getLastEvent(MidiFileTrack* track);
// As MidiFile_visitEvents, over this track's list.
int MidiFileTrack_visitEvents(MidiFileTrack* track, MidiFileEventVisitor visitor, void* user_data);

// Event creation. Each returns the new event, or null for a null track or a
// refused argument. The event goes after every event of its tick already in
// the track and in the file, and raises the track's end tick if it lies beyond.
MidiFileEvent* MidiFileTrack_createNoteOffEvent(MidiFileTrack* track, int tick, int channel, int note, int velocity);
// Velocity 0 makes a note end, not a note start.
MidiFileEvent* MidiFileTrack_createNoteOnEvent(MidiFileTrack* track, int tick, int channel, int note, int velocity);
MidiFileEvent* MidiFileTrack_createKeyPressureEvent(MidiFileTrack* track, int tick, int channel, int note,
                                                    int amount);
MidiFileEvent* MidiFileTrack_createControlChangeEvent(MidiFileTrack* track, int tick, int channel, int number,
                                                      int value);
MidiFileEvent* MidiFileTrack_createProgramChangeEvent(MidiFileTrack* track, int tick, int channel, int number);
MidiFileEvent* MidiFileTrack_createChannelPressureEvent(MidiFileTrack* track, int tick, int channel, int amount);
// Value 0-16383 (8192 = centre).
MidiFileEvent* MidiFileTrack_createPitchWheelEvent(MidiFileTrack* track, int tick, int channel, int value);
// Data starts with the status byte (0xF0 or 0xF7), which the length counts.
// Refused for a length of 0 or less or null data.
MidiFileEvent* MidiFileTrack_createSysexEvent(MidiFileTrack* track, int tick, int data_length,
                                              const unsigned char* data);
// Length 0 gives empty data (a one-byte buffer holding 0). Refused for a
// negative length, or null data with a positive length.
MidiFileEvent* MidiFileTrack_createMetaEvent(MidiFileTrack* track, int tick, int number, int data_length,
                                             const unsigned char* data);
// Meta 81 with 3 bytes of microseconds per quarter note (60000000 / bpm,
// truncated). Refused unless the tempo is a positive finite number; a tempo
// slower than the 3 bytes can hold is stored as 0xFFFFFF, one faster than
// 60000000 beats per minute as 1.
MidiFileEvent* MidiFileTrack_createTempoEvent(MidiFileTrack* track, int tick, float beats_per_minute);
// Meta 88: numerator & 0xFF, log2 of the denominator, 96 / denominator, 8.
// Refused unless the denominator is 1, 2, 4, ... or 128.
MidiFileEvent* MidiFileTrack_createTimeSignatureEvent(MidiFileTrack* track, int tick, int numerator,
                                                      int denominator);
// Meta 5 / meta 6 holding the text's bytes. Refused for a null text.
MidiFileEvent* MidiFileTrack_createLyricEvent(MidiFileTrack* track, int tick, const char* text);
MidiFileEvent* MidiFileTrack_createMarkerEvent(MidiFileTrack* track, int tick, const char* text);
// A note on at tick, then a note off at end_tick; returns the note on.
MidiFileEvent* MidiFileTrack_createNoteStartAndEndEvents(MidiFileTrack* track, int tick, int end_tick,
                                                         int channel, int note, int start_velocity,
                                                         int end_velocity);
// A channel event from a packed message (see MidiFileVoiceEvent_getData).
// Refused unless the status is 0x80-0xEF.
MidiFileEvent* MidiFileTrack_createVoiceEvent(MidiFileTrack* track, int tick, int data);

// ---------------------------------------------------------------------------
// Event

// Leaves both lists and is freed. The track's end tick stays.
int MidiFileEvent_delete(MidiFileEvent* event);
MidiFileTrack* MidiFileEvent_getTrack(MidiFileEvent* event);
MidiFileEvent* MidiFileEvent_getPreviousEventInTrack(MidiFileEvent* event);
MidiFileEvent* MidiFileEvent_getNextEventInTrack(MidiFileEvent* event);
// The same as the in-track neighbours.
MidiFileEvent* MidiFileEvent_getPreviousEvent(MidiFileEvent* event);
MidiFileEvent* MidiFileEvent_getNextEvent(MidiFileEvent* event);
MidiFileEvent* MidiFileEvent_getPreviousEventInFile(MidiFileEvent* event);
MidiFileEvent* MidiFileEvent_getNextEventInFile(MidiFileEvent* event);
int MidiFileEvent_getTick(MidiFileEvent* event);
// Moves the event behind every other event of the new tick (even when the tick
// is unchanged), in both lists; may raise the track's end tick.
int MidiFileEvent_setTick(MidiFileEvent* event, int tick);
// MidiFileEventType, or -1 for null.
int MidiFileEvent_getType(MidiFileEvent* event);

// Derived kinds: 1 or 0 (0 for null).
int MidiFileEvent_isNoteEvent(MidiFileEvent* event);       // note off or note on
int MidiFileEvent_isNoteStartEvent(MidiFileEvent* event);  // note on, velocity > 0
int MidiFileEvent_isNoteEndEvent(MidiFileEvent* event);    // note off, or note on with velocity 0
int MidiFileEvent_isTempoEvent(MidiFileEvent* event);      // meta 81
int MidiFileEvent_isTimeSignatureEvent(MidiFileEvent* event);  // meta 88
int MidiFileEvent_isLyricEvent(MidiFileEvent* event);      // meta 5
int MidiFileEvent_isMarkerEvent(MidiFileEvent* event);     // meta 6
int MidiFileEvent_isVoiceEvent(MidiFileEvent* event);      // types 0-6

int MidiFileNoteOffEvent_getChannel(MidiFileEvent* event);
int MidiFileNoteOffEvent_setChannel(MidiFileEvent* event, int channel);
int MidiFileNoteOffEvent_getNote(MidiFileEvent* event);
int MidiFileNoteOffEvent_setNote(MidiFileEvent* event, int note);
int MidiFileNoteOffEvent_getVelocity(MidiFileEvent* event);
int MidiFileNoteOffEvent_setVelocity(MidiFileEvent* event, int velocity);

int MidiFileNoteOnEvent_getChannel(MidiFileEvent* event);
int MidiFileNoteOnEvent_setChannel(MidiFileEvent* event, int channel);
int MidiFileNoteOnEvent_getNote(MidiFileEvent* event);
int MidiFileNoteOnEvent_setNote(MidiFileEvent* event, int note);
int MidiFileNoteOnEvent_getVelocity(MidiFileEvent* event);
int MidiFileNoteOnEvent_setVelocity(MidiFileEvent* event, int velocity);

int MidiFileKeyPressureEvent_getChannel(MidiFileEvent* event);
int MidiFileKeyPressureEvent_setChannel(MidiFileEvent* event, int channel);
int MidiFileKeyPressureEvent_getNote(MidiFileEvent* event);
int MidiFileKeyPressureEvent_setNote(MidiFileEvent* event, int note);
int MidiFileKeyPressureEvent_getAmount(MidiFileEvent* event);
int MidiFileKeyPressureEvent_setAmount(MidiFileEvent* event, int amount);

int MidiFileControlChangeEvent_getChannel(MidiFileEvent* event);
int MidiFileControlChangeEvent_setChannel(MidiFileEvent* event, int channel);
int MidiFileControlChangeEvent_getNumber(MidiFileEvent* event);
int MidiFileControlChangeEvent_setNumber(MidiFileEvent* event, int number);
int MidiFileControlChangeEvent_getValue(MidiFileEvent* event);
int MidiFileControlChangeEvent_setValue(MidiFileEvent* event, int value);

int MidiFileProgramChangeEvent_getChannel(MidiFileEvent* event);
int MidiFileProgramChangeEvent_setChannel(MidiFileEvent* event, int channel);
int MidiFileProgramChangeEvent_getNumber(MidiFileEvent* event);
int MidiFileProgramChangeEvent_setNumber(MidiFileEvent* event, int number);

int MidiFileChannelPressureEvent_getChannel(MidiFileEvent* event);
int MidiFileChannelPressureEvent_setChannel(MidiFileEvent* event, int channel);
int MidiFileChannelPressureEvent_getAmount(MidiFileEvent* event);
int MidiFileChannelPressureEvent_setAmount(MidiFileEvent* event, int amount);

int MidiFilePitchWheelEvent_getChannel(MidiFileEvent* event);
int MidiFilePitchWheelEvent_setChannel(MidiFileEvent* event, int channel);
int MidiFilePitchWheelEvent_getValue(MidiFileEvent* event);
int MidiFilePitchWheelEvent_setValue(MidiFileEvent* event, int value);

// System exclusive: the data begins with the status byte (0xF0 or 0xF7) and
// the length counts it. setData refuses a length of 0 or less or null data.
int MidiFileSysexEvent_getDataLength(MidiFileEvent* event);
unsigned char* MidiFileSysexEvent_getData(MidiFileEvent* event);
int MidiFileSysexEvent_setData(MidiFileEvent* event, int data_length, const unsigned char* data);

// Meta: the buffer holds data length + 1 bytes, the last always 0, so text
// metas read as C strings. setData refuses a length of 0 or less or null data.
int MidiFileMetaEvent_getNumber(MidiFileEvent* event);
int MidiFileMetaEvent_setNumber(MidiFileEvent* event, int number);
int MidiFileMetaEvent_getDataLength(MidiFileEvent* event);
unsigned char* MidiFileMetaEvent_getData(MidiFileEvent* event);
int MidiFileMetaEvent_setData(MidiFileEvent* event, int data_length, const unsigned char* data);

// Note starts: the note-on accessors, for note ons with velocity > 0 only.
int MidiFileNoteStartEvent_getChannel(MidiFileEvent* event);
int MidiFileNoteStartEvent_setChannel(MidiFileEvent* event, int channel);
int MidiFileNoteStartEvent_getNote(MidiFileEvent* event);
int MidiFileNoteStartEvent_setNote(MidiFileEvent* event, int note);
int MidiFileNoteStartEvent_getVelocity(MidiFileEvent* event);
int MidiFileNoteStartEvent_setVelocity(MidiFileEvent* event, int velocity);
// The first later note end of the same track, channel and note, or null.
MidiFileEvent* MidiFileNoteStartEvent_getNoteEndEvent(MidiFileEvent* event);

// Note ends: note offs, and note ons with velocity 0 (whose velocity reads 0).
int MidiFileNoteEndEvent_getChannel(MidiFileEvent* event);
int MidiFileNoteEndEvent_setChannel(MidiFileEvent* event, int channel);
int MidiFileNoteEndEvent_getNote(MidiFileEvent* event);
int MidiFileNoteEndEvent_setNote(MidiFileEvent* event, int note);
int MidiFileNoteEndEvent_getVelocity(MidiFileEvent* event);
// On a note on with velocity 0 this replaces the event by a note off with the
// given velocity at the same tick (inserted anew): the old handle is invalid
// afterwards and the new event is not returned.
int MidiFileNoteEndEvent_setVelocity(MidiFileEvent* event, int velocity);
// The nearest earlier note start of the same track, channel and note, or null.
MidiFileEvent* MidiFileNoteEndEvent_getNoteStartEvent(MidiFileEvent* event);

// Beats per minute. -1.0 also when the data holds no valid tempo (shorter than
// 3 bytes, or 0 microseconds per quarter note).
float MidiFileTempoEvent_getTempo(MidiFileEvent* event);
// Rewrites the 3 data bytes as MidiFileTrack_createTempoEvent does (refuses a
// tempo that is not a positive finite number).
int MidiFileTempoEvent_setTempo(MidiFileEvent* event, float beats_per_minute);

// Data byte 0 (0-255); -1 when the data is empty.
int MidiFileTimeSignatureEvent_getNumerator(MidiFileEvent* event);
// 2 to the power of data byte 1; -1 when that byte is missing or above 7.
int MidiFileTimeSignatureEvent_getDenominator(MidiFileEvent* event);
// Rewrites the data of any meta event (its number stays) with the 4 time
// signature bytes; -1 unless the denominator is 1, 2, 4, ... or 128.
int MidiFileTimeSignatureEvent_setTimeSignature(MidiFileEvent* event, int numerator, int denominator);

const char* MidiFileLyricEvent_getText(MidiFileEvent* event);
// -1 also for an empty text (meta data cannot be set to nothing).
int MidiFileLyricEvent_setText(MidiFileEvent* event, const char* text);
const char* MidiFileMarkerEvent_getText(MidiFileEvent* event);
int MidiFileMarkerEvent_setText(MidiFileEvent* event, const char* text);

// Packed channel message: bits 0-7 status (kind nibble, channel nibble), bits
// 8-15 first data byte, bits 16-23 second data byte, bits 24-31 zero. Pitch
// wheel: value & 0x7F, then value >> 7. 0 for null or types 7 and 8.
int MidiFileVoiceEvent_getData(MidiFileEvent* event);
// Turns the event into the channel event of the message; tick and list places
// stay. A system exclusive or meta event's data buffer is released. -1 for a
// status outside 0x80-0xEF (unchanged).
int MidiFileVoiceEvent_setData(MidiFileEvent* event, int data);
