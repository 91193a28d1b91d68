// The four position value objects: fields, text form and parsing.

#include <climits>
#include <cstdio>

#include "midi/MidiFile.h"
#include "midi/MidiFileObjects.h"

namespace {

// The text formats read longs; a value beyond the int range is clamped.
int clampToInt(long value) {
    // Where long is wider than int, an input such as 3000000000 becomes 2147483647 here instead of
    // being cut to its low bits by the cast. Where both types have the same width, neither test
    // can be true and the cast is exact.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace

// Each use expands to two complete function definitions, so it takes no semicolon. `Type` is both
// the getter's result and the setter's parameter. Setters store a value without a range check, so
// a getter's -1 can be a stored value as well as the sign of a null object.
#define MIDI_VALUE_ACCESSORS(Object, Name, Type, field, failure) \
    Type Object##_get##Name(Object* object) {                   \
        return object != nullptr ? object->field : (failure);   \
    }                                                           \
    int Object##_set##Name(Object* object, Type value) {        \
        if (object == nullptr) return -1;                       \
        object->field = value;                                  \
        return 0;                                               \
    }

// --- measure and beat -------------------------------------------------------

MidiFileMeasureBeat* MidiFileMeasureBeat_new(void) { return new MidiFileMeasureBeat{1, 1.0f, {}}; }

// The text buffer is a member of the object, so a pointer obtained from toString dangles once this
// has run.
int MidiFileMeasureBeat_free(MidiFileMeasureBeat* measure_beat) {
    if (measure_beat == nullptr) return -1;
    delete measure_beat;
    return 0;
}

MIDI_VALUE_ACCESSORS(MidiFileMeasureBeat, Measure, int, measure, -1)
MIDI_VALUE_ACCESSORS(MidiFileMeasureBeat, Beat, float, beat, -1.0f)

const char* MidiFileMeasureBeat_toString(MidiFileMeasureBeat* measure_beat) {
    if (measure_beat == nullptr) return nullptr;
    // Formats into the object's own buffer, so the caller frees nothing and the next toString on
    // the same object overwrites the string. Measure 3 with beat 2.5 gives "3:2.500". Output
    // beyond 31 characters is cut, still with its terminating 0.
    std::snprintf(measure_beat->text, sizeof measure_beat->text, "%d:%.3f", measure_beat->measure,
                  static_cast<double>(measure_beat->beat));
    return measure_beat->text;
}

int MidiFileMeasureBeat_parse(MidiFileMeasureBeat* measure_beat, const char* text) {
    if (measure_beat == nullptr || text == nullptr) return -1;
    // These defaults equal the values a new object gets. They replace the object's former fields
    // wherever the text supplies no number.
    long measure = 1;
    float beat = 1.0f;
    // sscanf stops at the first mismatch and leaves the remaining variables alone: "5" gives
    // measure 5 and beat 1.0, and "abc" gives 1 and 1.0. The count of values read is not used, so
    // a result of 0 tells only that both pointers were non-null.
    std::sscanf(text, "%ld:%f", &measure, &beat);
    measure_beat->measure = clampToInt(measure);
    measure_beat->beat = beat;
    return 0;
}

// --- measure, beat and tick -------------------------------------------------

MidiFileMeasureBeatTick* MidiFileMeasureBeatTick_new(void) { return new MidiFileMeasureBeatTick{1, 1, 0.0f, {}}; }

int MidiFileMeasureBeatTick_free(MidiFileMeasureBeatTick* measure_beat_tick) {
    if (measure_beat_tick == nullptr) return -1;
    delete measure_beat_tick;
    return 0;
}

// Beat is a whole number in this type, and the fractional part of a position lies in the tick.
MIDI_VALUE_ACCESSORS(MidiFileMeasureBeatTick, Measure, int, measure, -1)
MIDI_VALUE_ACCESSORS(MidiFileMeasureBeatTick, Beat, int, beat, -1)
MIDI_VALUE_ACCESSORS(MidiFileMeasureBeatTick, Tick, float, tick, -1.0f)

const char* MidiFileMeasureBeatTick_toString(MidiFileMeasureBeatTick* measure_beat_tick) {
    if (measure_beat_tick == nullptr) return nullptr;
    std::snprintf(measure_beat_tick->text, sizeof measure_beat_tick->text, "%d:%d:%.3f", measure_beat_tick->measure,
                  measure_beat_tick->beat, static_cast<double>(measure_beat_tick->tick));
    return measure_beat_tick->text;
}

int MidiFileMeasureBeatTick_parse(MidiFileMeasureBeatTick* measure_beat_tick, const char* text) {
    if (measure_beat_tick == nullptr || text == nullptr) return -1;
    long measure = 1;
    long beat = 1;
    float tick = 0.0f;
    // "%ld" takes no fraction: in "4:2.5" the beat becomes 2, the point fails to match the second
    // colon, and the tick stays 0.
    std::sscanf(text, "%ld:%ld:%f", &measure, &beat, &tick);
    measure_beat_tick->measure = clampToInt(measure);
    measure_beat_tick->beat = clampToInt(beat);
    measure_beat_tick->tick = tick;
    return 0;
}

// --- hour, minute and second ------------------------------------------------

MidiFileHourMinuteSecond* MidiFileHourMinuteSecond_new(void) { return new MidiFileHourMinuteSecond{0, 0, 0.0f, {}}; }

int MidiFileHourMinuteSecond_free(MidiFileHourMinuteSecond* hour_minute_second) {
    if (hour_minute_second == nullptr) return -1;
    delete hour_minute_second;
    return 0;
}

MIDI_VALUE_ACCESSORS(MidiFileHourMinuteSecond, Hour, int, hour, -1)
MIDI_VALUE_ACCESSORS(MidiFileHourMinuteSecond, Minute, int, minute, -1)
MIDI_VALUE_ACCESSORS(MidiFileHourMinuteSecond, Second, float, second, -1.0f)

const char* MidiFileHourMinuteSecond_toString(MidiFileHourMinuteSecond* hour_minute_second) {
    if (hour_minute_second == nullptr) return nullptr;
    // The width 6 in "%06.3f" counts the point and the three decimals, which leaves two padded
    // digits before the point: 1, 2 and 5.25 give "1:02:05.250".
    std::snprintf(hour_minute_second->text, sizeof hour_minute_second->text, "%d:%02d:%06.3f",
                  hour_minute_second->hour, hour_minute_second->minute,
                  static_cast<double>(hour_minute_second->second));
    return hour_minute_second->text;
}

int MidiFileHourMinuteSecond_parse(MidiFileHourMinuteSecond* hour_minute_second, const char* text) {
    if (hour_minute_second == nullptr || text == nullptr) return -1;
    long hour = 0;
    long minute = 0;
    float second = 0.0f;
    // Fields fill from the left, so "1:30" means hour 1, minute 30 and second 0. "%ld" reads
    // decimal despite leading zeros, so a padded "08" from toString comes back as 8.
    std::sscanf(text, "%ld:%ld:%f", &hour, &minute, &second);
    hour_minute_second->hour = clampToInt(hour);
    hour_minute_second->minute = clampToInt(minute);
    hour_minute_second->second = second;
    return 0;
}

// --- hour, minute, second and frame -----------------------------------------

MidiFileHourMinuteSecondFrame* MidiFileHourMinuteSecondFrame_new(void) {
    return new MidiFileHourMinuteSecondFrame{0, 0, 0, 0.0f, {}};
}

int MidiFileHourMinuteSecondFrame_free(MidiFileHourMinuteSecondFrame* hour_minute_second_frame) {
    if (hour_minute_second_frame == nullptr) return -1;
    delete hour_minute_second_frame;
    return 0;
}

// Second is an int here, unlike in the type without frames, so a float passed to its setter loses
// its fraction.
MIDI_VALUE_ACCESSORS(MidiFileHourMinuteSecondFrame, Hour, int, hour, -1)
MIDI_VALUE_ACCESSORS(MidiFileHourMinuteSecondFrame, Minute, int, minute, -1)
MIDI_VALUE_ACCESSORS(MidiFileHourMinuteSecondFrame, Second, int, second, -1)
MIDI_VALUE_ACCESSORS(MidiFileHourMinuteSecondFrame, Frame, float, frame, -1.0f)

const char* MidiFileHourMinuteSecondFrame_toString(MidiFileHourMinuteSecondFrame* hour_minute_second_frame) {
    if (hour_minute_second_frame == nullptr) return nullptr;
    // Only minute and second are zero-padded: 1, 2, 3 and 4.5 give "1:02:03:4.500".
    std::snprintf(hour_minute_second_frame->text, sizeof hour_minute_second_frame->text, "%d:%02d:%02d:%.3f",
                  hour_minute_second_frame->hour, hour_minute_second_frame->minute, hour_minute_second_frame->second,
                  static_cast<double>(hour_minute_second_frame->frame));
    return hour_minute_second_frame->text;
}

int MidiFileHourMinuteSecondFrame_parse(MidiFileHourMinuteSecondFrame* hour_minute_second_frame, const char* text) {
    if (hour_minute_second_frame == nullptr || text == nullptr) return -1;
    long hour = 0;
    long minute = 0;
    long second = 0;
    float frame = 0.0f;
    std::sscanf(text, "%ld:%ld:%ld:%f", &hour, &minute, &second, &frame);
    // The scan went into locals and only the number fields are stored, so the text buffer keeps
    // its old string until the next toString. That also lets `text` be this object's own buffer.
    hour_minute_second_frame->hour = clampToInt(hour);
    hour_minute_second_frame->minute = clampToInt(minute);
    hour_minute_second_frame->second = clampToInt(second);
    hour_minute_second_frame->frame = frame;
    return 0;
}

#undef MIDI_VALUE_ACCESSORS
