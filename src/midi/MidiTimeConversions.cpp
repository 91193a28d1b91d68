// Ticks to beats, seconds, measures and time codes and back, from the tempo
// and time-signature events of the first track. Single precision unless a
// step says otherwise: the results match the text forms other tools print.

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "midi/MidiFile.h"
#include "midi/MidiFileObjects.h"

namespace {

// Converts between ticks and beats, seconds, measure positions and clock times. Each public
// function first builds a TimeBase, then walks the first track's events, accumulating one segment
// per tempo or time signature, and returns -1 (or null for text) on failure. The division type
// decides where tempo matters: with ticks per quarter note it shapes seconds, with frame-based
// types it shapes beats. Measure conversions build on the beat conversion, and clock conversions
// on the seconds conversion. The walks rely on events being in ascending tick order, and a tempo
// of 120 and a 4/4 signature hold until an event changes them.
constexpr float kDefaultTempo = 120.0f;

struct TimeBase {
    int type;      // division type 0-4
    float R;       // resolution
    float F;       // frames per second of the division type (types 1-4)
    // Kept separately because 29.97f widened to double is not 29.97. The conversions towards ticks
    // multiply by this one, those from ticks divide by F.
    double Fd;     // the same in double precision
    const MidiFileEvent* events;  // first track's events
};

// Null file, division type outside 0-4 and resolution 0 have no time base.
bool timeBase(const MidiFile* file, TimeBase& base) {
    if (file == nullptr || file->divisionType < 0 || file->divisionType > 4 || file->resolution == 0) return false;
    base.type = file->divisionType;
    base.R = static_cast<float>(file->resolution);
    switch (file->divisionType) {
        case 1: base.F = 24.0f; base.Fd = 24.0; break;
        case 2: base.F = 25.0f; base.Fd = 25.0; break;
        case 3: base.F = 29.97f; base.Fd = 29.97; break;
        // Type 0 also lands here, but its conversions return or branch before the frame rate is
        // used.
        default: base.F = 30.0f; base.Fd = 30.0; break;
    }
    // Without a first track the event walks are simply empty, and the default tempo and signature
    // apply throughout.
    base.events = file->firstTrack != nullptr ? file->firstTrack->first : nullptr;
    return true;
}

// Tempo in beats per minute; false for an event that is no (valid) tempo.
bool tempoOf(const MidiFileEvent* e, float& tempo) {
    const float t = MidiFileTempoEvent_getTempo(const_cast<MidiFileEvent*>(e));
    // Written as a negated comparison so that NaN is rejected along with zero and negative values.
    // Later steps divide by the tempo.
    if (!(t > 0.0f)) return false;
    tempo = t;
    return true;
}

struct Signature {
    int numerator;
    int denominator;
};

bool signatureOf(const MidiFileEvent* e, Signature& sig) {
    auto* event = const_cast<MidiFileEvent*>(e);
    if (!MidiFileEvent_isTimeSignatureEvent(event)) return false;
    const int n = MidiFileTimeSignatureEvent_getNumerator(event);
    const int d = MidiFileTimeSignatureEvent_getDenominator(event);
    // Both values are used as divisors in the measure arithmetic, so zero must never get past this
    // point.
    if (n < 1 || d < 1) return false;
    sig = {n, d};
    return true;
}

// The difference is taken in 64 bits, where two int ticks cannot overflow, and is rounded to
// single precision only once.
float tickSpan(std::int64_t to, std::int64_t from) { return static_cast<float>(to - from); }

// A tick from an integer part and an offset, clamped to the int range; false
// when not finite.
bool tickFrom(double whole, std::int64_t offset, int& out) {
    if (!std::isfinite(whole)) return false;
    // The fraction is dropped before the offset is added, so 99.9 with offset 480 gives 579.
    // Truncation is towards zero, also for negative values.
    const double v = std::trunc(whole) + static_cast<double>(offset);
    // Clamping comes before the cast because converting an out-of-range double to int is
    // undefined.
    if (v >= static_cast<double>(INT_MAX)) {
        out = INT_MAX;
    } else if (v <= static_cast<double>(INT_MIN)) {
        out = INT_MIN;
    } else {
        out = static_cast<int>(v);
    }
    return true;
}

// The integer part of a measure or beat count; false unless it fits an int
// with room for the +1 and -1 the conversions apply.
bool wholePart(float value, int& out) {
    const double w = std::trunc(static_cast<double>(value));
    // The negated range test also turns away NaN, for which both comparisons are false.
    if (!(w >= INT_MIN + 1.0 && w <= INT_MAX - 1.0)) return false;
    out = static_cast<int>(w);
    return true;
}

// With ticks per quarter note this is a plain division. Otherwise ticks become frames, seconds and
// then beats at the tempo in force: at 25 frames per second and resolution 40, tick 1000 is 1
// second, or 2 beats at 120.
bool beatFromTick(const TimeBase& b, int T, float& out) {
    if (b.type == 0) {
        out = static_cast<float>(T) / b.R;
        return std::isfinite(out);
    }
    std::int64_t P = 0;
    float B = kDefaultTempo;
    float S = 0.0f;
    for (const MidiFileEvent* e = b.events; e != nullptr && e->tick < T; e = midi::nextInTrack(e)) {
        float tempo;
        if (!tempoOf(e, tempo)) continue;
        // Closes the segment that ends at this event, using the tempo that held before it, so B
        // may change only afterwards. The division order is part of the result, since regrouping
        // can change the single precision rounding.
        S += tickSpan(e->tick, P) / b.R / b.F / 60.0f * B;
        P = e->tick;
        B = tempo;
    }
    out = tickSpan(T, P) / b.R / b.F / 60.0f * B + S;
    return std::isfinite(out);
}

// Inverse of beatFromTick. It passes tempo events until one lies at or beyond beat N, then
// converts the beats left over at the tempo in force there.
bool tickFromBeat(const TimeBase& b, float N, int& out) {
    if (b.type == 0) return tickFrom(static_cast<double>(b.R * N), 0, out);
    std::int64_t P = 0;
    float B = kDefaultTempo;
    float S = 0.0f;
    for (const MidiFileEvent* e = b.events; e != nullptr; e = midi::nextInTrack(e)) {
        float tempo;
        if (!tempoOf(e, tempo)) continue;
        const float Q = tickSpan(e->tick, P) / b.R / b.F / 60.0f * B + S;
        // Q is the beat count at this event. When it equals N, the older tempo still leads exactly
        // to the event's tick, so stopping is correct.
        if (Q >= N) break;
        P = e->tick;
        B = tempo;
        S = Q;
    }
    // C is a number of frames: 3 beats at 120 and 25 frames per second are 37.5 frames, which at
    // resolution 40 makes 1500 ticks after P.
    const double C = static_cast<double>((N - S) / B) * 60.0 * b.Fd;
    return tickFrom(C * static_cast<double>(b.R), P, out);
}

// Frame-based ticks have a fixed length, so tempo is ignored for them. With ticks per quarter note
// the tempo segments are summed: at resolution 480 with a tempo of 60 set at tick 480, tick 960 is
// 0.5 + 1 = 1.5 seconds.
bool timeFromTick(const TimeBase& b, int T, float& out) {
    if (b.type != 0) {
        out = static_cast<float>(T) / (b.R * b.F);
        return std::isfinite(out);
    }
    std::int64_t P = 0;
    float B = kDefaultTempo;
    float S = 0.0f;
    for (const MidiFileEvent* e = b.events; e != nullptr && e->tick < T; e = midi::nextInTrack(e)) {
        float tempo;
        if (!tempoOf(e, tempo)) continue;
        S += tickSpan(e->tick, P) / b.R / (B / 60.0f);
        P = e->tick;
        B = tempo;
    }
    out = tickSpan(T, P) / b.R / (B / 60.0f) + S;
    return std::isfinite(out);
}

// Inverse of timeFromTick, stopping at the first tempo event at or after time X. For 1.5 seconds
// in the example there, the event at 0.5 seconds is passed and the remaining second adds 480 ticks
// to 480, giving 960.
bool tickFromTime(const TimeBase& b, float X, int& out) {
    if (b.type != 0) return tickFrom(static_cast<double>(b.R * X) * b.Fd, 0, out);
    std::int64_t P = 0;
    float B = kDefaultTempo;
    float S = 0.0f;
    for (const MidiFileEvent* e = b.events; e != nullptr; e = midi::nextInTrack(e)) {
        float tempo;
        if (!tempoOf(e, tempo)) continue;
        const float Q = tickSpan(e->tick, P) / b.R / (B / 60.0f) + S;
        if (Q >= X) break;
        P = e->tick;
        B = tempo;
        S = Q;
    }
    return tickFrom(static_cast<double>(B / 60.0f * (X - S) * b.R), P, out);
}

// Where the time-signature walk stands: at the last signature event passed (or
// the start), with the signature in force from there.
struct SignatureStop {
    std::int64_t tick = 0;
    float beat = 0.0f;      // beats from the start at that tick
    float measures = 0.0f;  // measures from the start (from 0, fractional) there
    int numerator = 4;
    int denominator = 4;
};

enum class Walk { Pass, Stop, Fail };

// The one walk over the valid time signatures of the first track, those
// before tick `before`: at each, `step(measures, numerator, denominator)` is
// given the measure count at its tick and the signature in force until then,
// and says whether the walk passes it, stops there or fails. `at` ends at the
// last one passed. False when a step or a beat conversion fails.
template <typename Step>
bool walkSignatures(const TimeBase& b, std::int64_t before, SignatureStop& at, Step step) {
    for (const MidiFileEvent* e = b.events; e != nullptr && e->tick < before; e = midi::nextInTrack(e)) {
        Signature sig;
        if (!signatureOf(e, sig)) continue;
        float W;
        if (!beatFromTick(b, e->tick, W)) return false;
        // Beats are quarter notes here, so they are scaled to the signature's own unit before
        // dividing by the numerator: 6 quarters make 2 measures in 3/4 (6 * 4 / 4 / 3) and also 2
        // in 6/8 (6 * 8 / 4 / 6).
        const float M = (W - at.beat) * static_cast<float>(at.denominator) / 4.0f /
                            static_cast<float>(at.numerator) +
                        at.measures;
        const Walk next = step(M, at.numerator, at.denominator);
        if (next == Walk::Fail) return false;
        // Stopping leaves `at` on the previous signature and still counts as success.
        if (next == Walk::Stop) break;
        // Updated only after the step has run, because both M and the step need the signature that
        // held up to this event.
        at = {e->tick, W, M, sig.numerator, sig.denominator};
    }
    return true;
}

// Measures since the start (from 0, fractional) at tick T, with the signature
// in force there.
bool measurePosition(const TimeBase& b, int T, float& M, int& U, int& D) {
    SignatureStop at;
    float beat;
    const auto passEach = [](float, int, int) { return Walk::Pass; };
    // Only signatures before T are walked, so one exactly on T is not applied: M comes out the
    // same either way, but U and D are those in force up to T.
    if (!walkSignatures(b, T, at, passEach) || !beatFromTick(b, T, beat)) return false;
    U = at.numerator;
    D = at.denominator;
    M = (beat - at.beat) * static_cast<float>(D) / 4.0f / static_cast<float>(U) + at.measures;
    return std::isfinite(M);
}

// Hours and minutes are taken off one after the other in single precision: 3725.5 with 1 hour and
// 2 minutes leaves 5.5. The products are formed in 64 bits so that large hour values do not
// overflow.
float hourMinuteRest(float S, int hour, int minute) {
    return S - static_cast<float>(static_cast<std::int64_t>(hour) * 3600) -
           static_cast<float>(static_cast<std::int64_t>(minute) * 60);
}

bool hourAndMinute(float S, int& hour, int& minute) {
    // Works in double and truncates towards zero, so a negative time yields negative parts. 3725.5
    // gives hour 1, then 125.5 / 60 gives minute 2.
    const double h = std::trunc(static_cast<double>(S) / 3600.0);
    if (!(h >= INT_MIN && h <= INT_MAX)) return false;
    hour = static_cast<int>(h);
    const double m = std::trunc((static_cast<double>(S) - hour * 3600.0) / 60.0);
    if (!(m >= INT_MIN && m <= INT_MAX)) return false;
    minute = static_cast<int>(m);
    return true;
}

float secondsOf(int hour, int minute, int second) {
    return static_cast<float>(static_cast<std::int64_t>(hour) * 3600 + static_cast<std::int64_t>(minute) * 60 +
                              second);
}

}  // namespace

// The && chain guarantees that the result variable is read only after the conversion has set it.
// The next three functions follow the same pattern.
float MidiFile_getBeatFromTick(MidiFile* midi_file, int tick) {
    TimeBase b;
    float beat;
    return timeBase(midi_file, b) && beatFromTick(b, tick, beat) ? beat : -1.0f;
}

int MidiFile_getTickFromBeat(MidiFile* midi_file, float beat) {
    TimeBase b;
    int tick;
    return timeBase(midi_file, b) && tickFromBeat(b, beat, tick) ? tick : -1;
}

float MidiFile_getTimeFromTick(MidiFile* midi_file, int tick) {
    TimeBase b;
    float time;
    return timeBase(midi_file, b) && timeFromTick(b, tick, time) ? time : -1.0f;
}

int MidiFile_getTickFromTime(MidiFile* midi_file, float time) {
    TimeBase b;
    int tick;
    return timeBase(midi_file, b) && tickFromTime(b, time, tick) ? tick : -1;
}

int MidiFile_setMeasureBeatFromTick(MidiFile* midi_file, int tick, MidiFileMeasureBeat* measure_beat) {
    TimeBase b;
    float M;
    int U;
    int D;
    int whole;
    if (measure_beat == nullptr || !timeBase(midi_file, b) || !measurePosition(b, tick, M, U, D) ||
        !wholePart(M, whole)) {
        return -1;
    }
    const int measure = whole + 1;
    // The fraction of the measure is scaled by the numerator and counted from 1. In 4/4 at 480
    // ticks per quarter, tick 2400 is 1.25 measures in, so measure 2, beat 2.0. The caller's
    // struct is written only after every check has passed.
    const float beat = (M - static_cast<float>(measure - 1)) * static_cast<float>(U) + 1.0f;
    measure_beat->measure = measure;
    measure_beat->beat = beat;
    return 0;
}

int MidiFile_getTickFromMeasureBeat(MidiFile* midi_file, MidiFileMeasureBeat* measure_beat) {
    TimeBase b;
    if (measure_beat == nullptr || !timeBase(midi_file, b)) return -1;
    const std::int64_t m = measure_beat->measure;
    const float beat = measure_beat->beat;
    // Measure and beat (K, J) of the last signature before the position.
    std::int64_t K = 1;
    float J = 1.0f;
    SignatureStop at;
    // No tick limit is given, since the target tick is not yet known. The step ends the walk by
    // comparing positions instead.
    const bool walked = walkSignatures(b, INT64_MAX, at, [&](float M, int U, int) {
        int whole;
        if (!wholePart(M, whole)) return Walk::Fail;
        const std::int64_t L = whole + 1;
        const float H = (M - static_cast<float>(whole)) * static_cast<float>(U) + 1.0f;
        // A signature located after the requested position does not affect it. One exactly at the
        // position is passed and becomes the new starting point.
        if (m < L || (m == L && beat < H)) return Walk::Stop;
        K = L;
        J = H;
        return Walk::Pass;
    });
    if (!walked) return -1;
    // Distance from the last signature passed, converted from its beats into quarter notes.
    // Measure 2, beat 2 with no signature events gives (4 * 1 + 2 - 1) * 4 / 4 = 5.
    const float beats =
        (static_cast<float>(at.numerator * (m - K)) + beat - J) * 4.0f / static_cast<float>(at.denominator);
    int tick;
    // The second call passes 0.0 only to use tickFrom's clamp: the 64-bit sum is brought back into
    // the int range.
    if (!tickFromBeat(b, beats, tick) || !tickFrom(0.0, at.tick + tick, tick)) return -1;
    return tick;
}

int MidiFile_setMeasureBeatTickFromTick(MidiFile* midi_file, int tick, MidiFileMeasureBeatTick* measure_beat_tick) {
    TimeBase b;
    float M;
    int U;
    int D;
    int whole;
    int beatWhole;
    if (measure_beat_tick == nullptr || !timeBase(midi_file, b) || !measurePosition(b, tick, M, U, D) ||
        !wholePart(M, whole)) {
        return -1;
    }
    const int measure = whole + 1;
    const float inMeasure = M - static_cast<float>(measure - 1);
    if (!wholePart(inMeasure * static_cast<float>(U), beatWhole)) return -1;
    const int beat = beatWhole + 1;
    // What is left after the whole beats, turned into quarter notes and then ticks. In 4/4 with
    // 480 ticks per quarter, tick 2640 lies 0.375 into measure 2: beat 2, and (0.375 - 0.25) * 4 *
    // 480 = 240 ticks.
    const float ticks = (inMeasure - static_cast<float>(beat - 1) / static_cast<float>(U)) * static_cast<float>(U) *
                        4.0f / static_cast<float>(D) * static_cast<float>(midi_file->ticksPerBeat);
    measure_beat_tick->measure = measure;
    measure_beat_tick->beat = beat;
    measure_beat_tick->tick = ticks;
    return 0;
}

int MidiFile_getTickFromMeasureBeatTick(MidiFile* midi_file, MidiFileMeasureBeatTick* measure_beat_tick) {
    TimeBase b;
    if (measure_beat_tick == nullptr || !timeBase(midi_file, b)) return -1;
    const std::int64_t m = measure_beat_tick->measure;
    const std::int64_t beat = measure_beat_tick->beat;
    const float t = measure_beat_tick->tick;
    const std::int64_t N = midi_file->ticksPerBeat;
    // Measure, beat and tick (K, J, E0) of the last signature before the position.
    std::int64_t K = 1;
    std::int64_t J = 1;
    float E0 = 0.0f;
    SignatureStop at;
    const bool walked = walkSignatures(b, INT64_MAX, at, [&](float M, int U, int D) {
        int whole;
        int I;
        if (!wholePart(M, whole)) return Walk::Fail;
        const std::int64_t L = whole + 1;
        const float fraction = M - static_cast<float>(whole);
        if (!wholePart(fraction * static_cast<float>(U), I)) return Walk::Fail;
        const std::int64_t H = I + 1;
        const float Z = (fraction - static_cast<float>(I) / static_cast<float>(U)) * static_cast<float>(U) * 4.0f /
                        static_cast<float>(D) * static_cast<float>(N);
        // Compares measure, then beat, then tick, each deciding only when the earlier ones are
        // equal. Z is computed like the tick value in MidiFile_setMeasureBeatTickFromTick, so
        // positions from there compare on the same scale.
        if (m < L || (m == L && beat < H) || (m == L && beat == H && t < Z)) return Walk::Stop;
        K = L;
        J = H;
        E0 = Z;
        return Walk::Pass;
    });
    if (!walked) return -1;
    const std::int64_t Y = ((at.numerator * (m - K) + beat - J) * 4) / at.denominator;
    int tick;
    // N × Y as an integer product; in double so that no size of either overflows.
    const float quarterTicks = static_cast<float>(static_cast<double>(N) * static_cast<double>(Y));
    // The tick parts are relative to the last signature passed, whose own tick goes in as the
    // offset. Measure 2, beat 2, tick 240 in plain 4/4 at 480 gives 5 * 480 + 240 = 2640.
    if (!tickFrom(static_cast<double>(quarterTicks + (t - E0)), at.tick, tick)) return -1;
    return tick;
}

int MidiFile_setHourMinuteSecondFromTick(MidiFile* midi_file, int tick, MidiFileHourMinuteSecond* hour_minute_second) {
    TimeBase b;
    float S;
    int hour;
    int minute;
    if (hour_minute_second == nullptr || !timeBase(midi_file, b) || !timeFromTick(b, tick, S) ||
        !hourAndMinute(S, hour, minute)) {
        return -1;
    }
    hour_minute_second->hour = hour;
    hour_minute_second->minute = minute;
    // Seconds keep their fraction here, unlike the hour and minute, which are whole numbers.
    hour_minute_second->second = hourMinuteRest(S, hour, minute);
    return 0;
}

int MidiFile_getTickFromHourMinuteSecond(MidiFile* midi_file, MidiFileHourMinuteSecond* hour_minute_second) {
    if (hour_minute_second == nullptr) return -1;
    // Whole hours and minutes are summed as integers first, and the fractional seconds are added
    // last: 1 h 2 min 5.5 s becomes 3720 + 5.5.
    return MidiFile_getTickFromTime(
        midi_file, secondsOf(hour_minute_second->hour, hour_minute_second->minute, 0) + hour_minute_second->second);
}

int MidiFile_setHourMinuteSecondFrameFromTick(MidiFile* midi_file, int tick,
                                              MidiFileHourMinuteSecondFrame* hour_minute_second_frame) {
    TimeBase b;
    float S;
    int hour;
    int minute;
    if (hour_minute_second_frame == nullptr || !timeBase(midi_file, b) || !timeFromTick(b, tick, S) ||
        !hourAndMinute(S, hour, minute)) {
        return -1;
    }
    const double s = std::trunc(static_cast<double>(S) - hour * 3600.0 - minute * 60.0);
    if (!(s >= INT_MIN && s <= INT_MAX)) return -1;
    const int second = static_cast<int>(s);
    // The fraction of the last second, expressed in frames and itself fractional: 0.5 seconds at
    // 25 frames per second is frame 12.5.
    const float frame = (hourMinuteRest(S, hour, minute) - static_cast<float>(second)) * midi_file->framesPerSecond;
    if (!std::isfinite(frame)) return -1;
    hour_minute_second_frame->hour = hour;
    hour_minute_second_frame->minute = minute;
    hour_minute_second_frame->second = second;
    hour_minute_second_frame->frame = frame;
    return 0;
}

int MidiFile_getTickFromHourMinuteSecondFrame(MidiFile* midi_file,
                                              MidiFileHourMinuteSecondFrame* hour_minute_second_frame) {
    // The file needs its own null check here because framesPerSecond is read before
    // MidiFile_getTickFromTime can test the pointer.
    if (midi_file == nullptr || hour_minute_second_frame == nullptr) return -1;
    const MidiFileHourMinuteSecondFrame* v = hour_minute_second_frame;
    return MidiFile_getTickFromTime(midi_file,
                                    secondsOf(v->hour, v->minute, v->second) + v->frame / midi_file->framesPerSecond);
}

// ---------------------------------------------------------------------------
// Text forms through the file's scratch objects

namespace {

// The text forms go through the file's own scratch value objects, so the
// returned text lives in the file until the next call of the same kind.
template <typename Value>
const char* textFromTick(MidiFile* midi_file, int tick, Value* MidiFile::*scratch,
                         int (*setFromTick)(MidiFile*, int, Value*), const char* (*toString)(Value*)) {
    // The member pointer selects which scratch object is used, and the shared Value type makes the
    // compiler reject a setter or formatter meant for another one. A failed conversion returns
    // null without formatting the scratch value.
    if (midi_file == nullptr || setFromTick(midi_file, tick, midi_file->*scratch) != 0) return nullptr;
    return toString(midi_file->*scratch);
}

template <typename Value>
int tickFromText(MidiFile* midi_file, const char* text, Value* MidiFile::*scratch,
                 int (*parse)(Value*, const char*), int (*tickOf)(MidiFile*, Value*)) {
    if (midi_file == nullptr || text == nullptr) return -1;
    parse(midi_file->*scratch, text);
    // Parsing goes through the same scratch object that textFromTick fills, so the two directions
    // share one value per kind.
    return tickOf(midi_file, midi_file->*scratch);
}

}  // namespace

const char* MidiFile_getMeasureBeatStringFromTick(MidiFile* midi_file, int tick) {
    return textFromTick(midi_file, tick, &MidiFile::measureBeat, MidiFile_setMeasureBeatFromTick,
                        MidiFileMeasureBeat_toString);
}

int MidiFile_getTickFromMeasureBeatString(MidiFile* midi_file, const char* measure_beat_string) {
    return tickFromText(midi_file, measure_beat_string, &MidiFile::measureBeat, MidiFileMeasureBeat_parse,
                        MidiFile_getTickFromMeasureBeat);
}

const char* MidiFile_getMeasureBeatTickStringFromTick(MidiFile* midi_file, int tick) {
    return textFromTick(midi_file, tick, &MidiFile::measureBeatTick, MidiFile_setMeasureBeatTickFromTick,
                        MidiFileMeasureBeatTick_toString);
}

int MidiFile_getTickFromMeasureBeatTickString(MidiFile* midi_file, const char* measure_beat_tick_string) {
    return tickFromText(midi_file, measure_beat_tick_string, &MidiFile::measureBeatTick,
                        MidiFileMeasureBeatTick_parse, MidiFile_getTickFromMeasureBeatTick);
}

const char* MidiFile_getHourMinuteSecondStringFromTick(MidiFile* midi_file, int tick) {
    return textFromTick(midi_file, tick, &MidiFile::hourMinuteSecond, MidiFile_setHourMinuteSecondFromTick,
                        MidiFileHourMinuteSecond_toString);
}

int MidiFile_getTickFromHourMinuteSecondString(MidiFile* midi_file, const char* hour_minute_second_string) {
    return tickFromText(midi_file, hour_minute_second_string, &MidiFile::hourMinuteSecond,
                        MidiFileHourMinuteSecond_parse, MidiFile_getTickFromHourMinuteSecond);
}

const char* MidiFile_getHourMinuteSecondFrameStringFromTick(MidiFile* midi_file, int tick) {
    return textFromTick(midi_file, tick, &MidiFile::hourMinuteSecondFrame,
                        MidiFile_setHourMinuteSecondFrameFromTick, MidiFileHourMinuteSecondFrame_toString);
}

int MidiFile_getTickFromHourMinuteSecondFrameString(MidiFile* midi_file,
                                                    const char* hour_minute_second_frame_string) {
    return tickFromText(midi_file, hour_minute_second_frame_string, &MidiFile::hourMinuteSecondFrame,
                        MidiFileHourMinuteSecondFrame_parse, MidiFile_getTickFromHourMinuteSecondFrame);
}

// Searches only the first track and returns the tick of the first marker in list order whose data
// matches exactly, including case. Later duplicates are not reached.
int MidiFile_getTickFromMarker(MidiFile* midi_file, const char* marker) {
    if (midi_file == nullptr || marker == nullptr || midi_file->firstTrack == nullptr) return -1;
    // The whole data, by its length: data with a 0 byte inside is not the
    // text before that byte.
    const size_t length = std::strlen(marker);
    for (MidiFileEvent* e = midi_file->firstTrack->first; e != nullptr; e = midi::nextInTrack(e)) {
        // Comparing lengths first keeps memcmp within both buffers and stops a marker such as
        // "Verse 2" from matching the text "Verse".
        if (MidiFileEvent_isMarkerEvent(e) && static_cast<size_t>(MidiFileMetaEvent_getDataLength(e)) == length &&
            std::memcmp(MidiFileMetaEvent_getData(e), marker, length) == 0) {
            return e->tick;
        }
    }
    return -1;
}
