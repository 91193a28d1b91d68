#include "songs/MelodyReducer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "midi/MidiFile.h"

namespace {

constexpr int kPercussionChannel = 9;
constexpr double kBassBelow = 48.0;  // C3

struct RawNote {
    int start;
    int end;
    int note;
    int velocity;
};

// The notes of one channel of one track.
struct Part {
    int track = 0;
    int channel = 0;
    int program = -1;   // first program change, -1 for none
    std::string names;  // the track's names, lower case, space separated
    std::vector<RawNote> notes;  // in start order
};

std::string lowerText(const unsigned char* data, int length) {
    std::string text;
    if (!data || length <= 0) return text;
    text.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; ++i) text.push_back(static_cast<char>(std::tolower(data[i])));
    return text;
}

// Ticks of a quarter note: the resolution, or for a time-code division half a
// second of ticks.
double quarterTicks(MidiFile* file) {
    const int resolution = std::max(1, MidiFile_getResolution(file));
    double fps = 0.0;
    switch (MidiFile_getDivisionType(file)) {
        case MidiFileDivisionType_Smpte24: fps = 24.0; break;
        case MidiFileDivisionType_Smpte25: fps = 25.0; break;
        case MidiFileDivisionType_Smpte30Drop: fps = 29.97; break;
        case MidiFileDivisionType_Smpte30: fps = 30.0; break;
        default: return resolution;
    }
    return 0.5 * fps * resolution;
}

// The notes of one channel and key still waiting for their end, oldest first.
// Empty queues hold no memory, so a table of all 2048 costs nothing to make.
class OpenNotes {
public:
    bool empty() const { return head_ == items_.size(); }
    int front() const { return items_[head_]; }
    void push_back(int index) { items_.push_back(index); }
    void pop_front() {
        if (++head_ == items_.size()) clear();
    }
    void clear() {
        items_.clear();
        head_ = 0;
    }

private:
    std::vector<int> items_;
    size_t head_ = 0;
};

// Reads every track once: its parts, the lyric ticks of the whole file.
struct Collected {
    std::vector<Part> parts;
    std::vector<int> lyricTicks;  // sorted
    bool anyNotes = false;
    bool drumNotes = false;
};

Collected collect(MidiFile* file) {
    Collected out;
    std::vector<int> textTicks;  // text events that may be karaoke syllables
    bool karaoke = false;        // an "@K" tag or a "Words" track: the texts are syllables
    // Open notes of the current track, by channel and note: indices into
    // the part's notes, oldest first.
    std::vector<OpenNotes> open(16 * 128);
    std::vector<int> touched;  // keys whose queue may hold notes, to clear after each track
    for (MidiFileTrack* track = MidiFile_getFirstTrack(file); track; track = MidiFileTrack_getNextTrack(track)) {
        std::array<int, 16> partOf;
        partOf.fill(-1);
        std::string names;
        std::array<int, 16> program;
        program.fill(-1);
        const size_t firstPart = out.parts.size();
        for (MidiFileEvent* event = MidiFileTrack_getFirstEvent(track); event;
             event = MidiFileEvent_getNextEventInTrack(event)) {
            const int type = MidiFileEvent_getType(event);
            const int tick = MidiFileEvent_getTick(event);
            if (type == MidiFileEventType_NoteOn || type == MidiFileEventType_NoteOff) {
                const bool start = MidiFileEvent_isNoteStartEvent(event) != 0;
                const int channel = (start ? MidiFileNoteStartEvent_getChannel(event)
                                           : MidiFileNoteEndEvent_getChannel(event)) & 0x0F;
                const int note = (start ? MidiFileNoteStartEvent_getNote(event)
                                        : MidiFileNoteEndEvent_getNote(event)) & 0x7F;
                if (channel == kPercussionChannel) {
                    if (start) out.drumNotes = true;
                    continue;
                }
                const int key = channel * 128 + note;
                OpenNotes& waiting = open[static_cast<size_t>(key)];
                if (start) {
                    if (waiting.empty()) touched.push_back(key);
                    out.anyNotes = true;
                    if (partOf[static_cast<size_t>(channel)] < 0) {
                        partOf[static_cast<size_t>(channel)] = static_cast<int>(out.parts.size());
                        Part part;
                        part.track = MidiFileTrack_getNumber(track);
                        part.channel = channel;
                        out.parts.push_back(std::move(part));
                    }
                    Part& part = out.parts[static_cast<size_t>(partOf[static_cast<size_t>(channel)])];
                    const int velocity = std::clamp(MidiFileNoteStartEvent_getVelocity(event), 1, 127);
                    waiting.push_back(static_cast<int>(part.notes.size()));
                    part.notes.push_back(RawNote{tick, -1, note, velocity});
                } else if (!waiting.empty() && partOf[static_cast<size_t>(channel)] >= 0) {
                    Part& part = out.parts[static_cast<size_t>(partOf[static_cast<size_t>(channel)])];
                    part.notes[static_cast<size_t>(waiting.front())].end = tick;
                    waiting.pop_front();
                }
            } else if (type == MidiFileEventType_ProgramChange) {
                const int channel = MidiFileProgramChangeEvent_getChannel(event) & 0x0F;
                if (program[static_cast<size_t>(channel)] < 0)
                    program[static_cast<size_t>(channel)] = MidiFileProgramChangeEvent_getNumber(event) & 0x7F;
            } else if (type == MidiFileEventType_Meta) {
                const int number = MidiFileMetaEvent_getNumber(event);
                const unsigned char* data = MidiFileMetaEvent_getData(event);
                const int length = MidiFileMetaEvent_getDataLength(event);
                if (number == 3 || number == 4) {
                    const std::string text = lowerText(data, length);
                    names += ' ';
                    names += text;
                    if (number == 3 && text == "words") karaoke = true;
                } else if (number == 5 && length > 0) {
                    out.lyricTicks.push_back(tick);
                } else if (number == 1 && length > 0 && data && data[0] != '@') {
                    textTicks.push_back(tick);
                } else if (number == 1 && length > 1 && data && data[1] == 'K') {
                    karaoke = true;
                }
            }
        }
        // Notes left open last until the end of their track.
        const int endTick = MidiFileTrack_getEndTick(track);
        for (size_t p = firstPart; p < out.parts.size(); ++p) {
            Part& part = out.parts[p];
            part.names = names;
            part.program = program[static_cast<size_t>(part.channel)];
            for (RawNote& n : part.notes)
                if (n.end < n.start) n.end = std::max(endTick, n.start);
        }
        for (const int key : touched) open[static_cast<size_t>(key)].clear();
        touched.clear();
    }
    // A karaoke file carries its syllables as text events instead of lyrics;
    // other files' texts are chord symbols, directions and remarks.
    if (out.lyricTicks.size() < static_cast<size_t>(kMinMelodyNotes) && karaoke)
        out.lyricTicks = std::move(textTicks);
    std::sort(out.lyricTicks.begin(), out.lyricTicks.end());
    return out;
}

bool hasWord(const std::string& names, const char* word) {
    // Whole words only: "rh" must not match "rhythm".
    const std::string w = word;
    for (size_t at = names.find(w); at != std::string::npos; at = names.find(w, at + 1)) {
        const bool startOk = at == 0 || !std::isalnum(static_cast<unsigned char>(names[at - 1]));
        const size_t after = at + w.size();
        const bool endOk = after >= names.size() || !std::isalpha(static_cast<unsigned char>(names[after]));
        if (startOk && endOk) return true;
    }
    return false;
}

// +1 for a name that says melody, -1 for one that says accompaniment.
double nameScore(const std::string& names) {
    static const char* const kFor[] = {"melody", "melodie", "melodia", "lead", "vocal", "vocals", "voice",
                                       "voix", "sing", "singer", "solo", "right", "rh", "r.h.", "theme",
                                       "piano", "main", "tune", "\xe4\xb8\xbb\xe6\x97\x8b\xe5\xbe\x8b" /* 主旋律 */,
                                       "\xe6\x97\x8b\xe5\xbe\x8b" /* 旋律 */};
    static const char* const kAgainst[] = {"bass", "drum", "drums", "perc", "percussion", "chord", "chords",
                                           "pad", "accomp", "accompaniment", "left", "lh", "l.h.", "rhythm",
                                           "harmony", "backing", "strings", "arp"};
    for (const char* w : kAgainst)
        if (hasWord(names, w)) return -1.0;
    for (const char* w : kFor)
        if (names.find(w) != std::string::npos && (static_cast<unsigned char>(w[0]) >= 0x80 || hasWord(names, w)))
            return 1.0;
    return 0.0;
}

struct PartStats {
    double mean = 0.0;
    double alone = 0.0;  // share of notes that sound alone
    double lyric = 0.0;  // syllables on a note start, over the larger of syllables and notes
    int pitches = 0;     // distinct pitches
};

PartStats statsOf(const Part& part, const std::vector<int>& lyricTicks, int tolerance) {
    PartStats s;
    const std::vector<RawNote>& notes = part.notes;
    if (notes.empty()) return s;
    double sum = 0.0;
    long alone = 0;
    int heldUntil = INT_MIN;  // latest end of the notes before
    std::array<bool, 128> used{};
    for (size_t i = 0; i < notes.size(); ++i) {
        const RawNote& n = notes[i];
        sum += n.note;
        if (!used[static_cast<size_t>(n.note)]) ++s.pitches;
        used[static_cast<size_t>(n.note)] = true;
        // Alone: nothing earlier still sounds when it starts, and the next
        // note waits for its end.
        const bool clearBefore = static_cast<long>(heldUntil) <= static_cast<long>(n.start) + tolerance;
        const bool clearAfter =
            i + 1 == notes.size() || static_cast<long>(notes[i + 1].start) >= static_cast<long>(n.end) - tolerance;
        if (clearBefore && clearAfter) ++alone;
        heldUntil = std::max(heldUntil, n.end);
    }
    s.mean = sum / static_cast<double>(notes.size());
    s.alone = static_cast<double>(alone) / static_cast<double>(notes.size());
    if (lyricTicks.size() >= static_cast<size_t>(kMinMelodyNotes)) {
        long hits = 0;
        for (const int t : lyricTicks) {
            const long from = static_cast<long>(t) - tolerance, to = static_cast<long>(t) + tolerance;
            auto it = std::lower_bound(notes.begin(), notes.end(), from,
                                       [](const RawNote& n, long tick) { return n.start < tick; });
            if (it != notes.end() && it->start <= to) ++hits;
        }
        // A part that sings the words has about one note per syllable: one
        // that merely plays along with many more notes gets less.
        s.lyric = static_cast<double>(hits) / static_cast<double>(std::max(lyricTicks.size(), notes.size()));
    }
    return s;
}

// The index of the best part among `candidates`.
size_t bestPart(const std::vector<Part>& parts, const std::vector<size_t>& candidates,
                const std::vector<int>& lyricTicks, int tolerance) {
    std::vector<PartStats> stats;
    size_t maxCount = 1;
    double lowMean = 1e9, highMean = -1e9;
    for (const size_t c : candidates) {
        stats.push_back(statsOf(parts[c], lyricTicks, tolerance));
        maxCount = std::max(maxCount, parts[c].notes.size());
        lowMean = std::min(lowMean, stats.back().mean);
        highMean = std::max(highMean, stats.back().mean);
    }
    size_t best = candidates.front();
    double bestScore = -1e18;
    for (size_t i = 0; i < candidates.size(); ++i) {
        const Part& part = parts[candidates[i]];
        const PartStats& s = stats[i];
        const double count = std::log1p(static_cast<double>(part.notes.size())) /
                             std::log1p(static_cast<double>(maxCount));
        const double pitch = highMean > lowMean ? (s.mean - lowMean) / (highMean - lowMean) : 0.5;
        // General MIDI basses (33-40) and pads (89-96) rarely carry a tune;
        // the unpitched-sounding ones (Agogo, Woodblock to Reverse Cymbal,
        // the sound effects: 114, 116-128) never do, and are taken only when
        // no other part can be.
        const bool accompanimentProgram = (part.program >= 32 && part.program <= 39) ||
                                          (part.program >= 88 && part.program <= 95);
        const bool unpitchedProgram = part.program == 113 || part.program >= 115;
        // A line whose notes lie mostly under C3 is a bass line, however
        // much it sounds alone.
        const bool bassRegister = s.mean < kBassBelow;
        // A tune moves: a drone, pedal or two-note ostinato keeps to few pitches.
        const double variety = std::min(1.0, static_cast<double>(s.pitches - 1) / 7.0);
        const double name = nameScore(part.names);
        double score = 1.0 * count + 1.0 * pitch + 1.5 * s.alone + 1.5 * name + 4.0 * s.lyric +
                       1.0 * variety - (accompanimentProgram ? 0.75 : 0.0) - (unpitchedProgram ? 10.0 : 0.0) -
                       (bassRegister ? 1.0 : 0.0);
        if (part.notes.size() < static_cast<size_t>(kMinMelodyNotes)) score -= 100.0;
        engine::log("melody: track %d channel %d program %d: %zu notes, count %.2f pitch %.2f (mean %.1f) "
                    "alone %.2f name %.0f lyric %.2f variety %.2f, score %.2f",
                    part.track, part.channel + 1, part.program, part.notes.size(), count, pitch, s.mean, s.alone,
                    name, s.lyric, variety, score);
        if (score > bestScore) {
            bestScore = score;
            best = candidates[i];
        }
    }
    return best;
}

// Rules 3 to 5 on one part.
std::vector<MelodyNote> reducePart(std::vector<RawNote> notes, double quarter) {
    std::stable_sort(notes.begin(), notes.end(), [](const RawNote& a, const RawNote& b) {
        return a.start != b.start ? a.start < b.start : a.note > b.note;
    });
    const long chordTolerance = std::lround(quarter / 16.0);      // a 64th
    const long innerHold = std::lround(quarter / 4.0);            // a 16th
    const long ornamentSpan = std::max(1L, std::lround(quarter / 8.0));  // a 32nd

    // The latest end of the notes of each pitch started so far.
    std::array<long, 128> heldUntil;
    heldUntil.fill(LONG_MIN);
    std::vector<MelodyNote> tops;
    for (size_t i = 0; i < notes.size();) {
        const RawNote first = notes[i];
        RawNote top = first;
        size_t j = i;
        while (j < notes.size() && notes[j].start - static_cast<long>(first.start) <= chordTolerance) {
            if (notes[j].note > top.note) top = notes[j];
            ++j;
        }
        bool inner = false;
        for (int p = top.note + 1; p < 128 && !inner; ++p)
            inner = heldUntil[static_cast<size_t>(p)] >= static_cast<long>(first.start) + innerHold;
        for (size_t k = i; k < j; ++k)
            heldUntil[static_cast<size_t>(notes[k].note)] =
                std::max<long>(heldUntil[static_cast<size_t>(notes[k].note)], notes[k].end);
        if (!inner) tops.push_back(MelodyNote{first.start, std::max(top.end, first.start), top.note, top.velocity});
        i = j;
    }

    std::vector<MelodyNote> melody;
    melody.reserve(tops.size());
    for (size_t i = 0; i < tops.size(); ++i) {
        const MelodyNote& n = tops[i];
        if (i + 1 < tops.size()) {
            const MelodyNote& next = tops[i + 1];
            const bool ornament = next.note != n.note && next.tick - static_cast<long>(n.tick) < ornamentSpan &&
                                  n.endTick <= next.tick;
            if (ornament) continue;
        }
        melody.push_back(n);
    }
    for (size_t i = 0; i < melody.size(); ++i) {
        MelodyNote& n = melody[i];
        const int limit = i + 1 < melody.size() ? melody[i + 1].tick : INT_MAX;
        n.endTick = static_cast<int>(std::min<long>(std::max<long>(n.endTick, n.tick + 1L), limit));
    }
    return melody;
}

}  // namespace

int foldIntoWindow(int note, int low) {
    while (note < low) note += 12;
    while (note >= low + 24) note -= 12;
    return note;
}

int bestKeyWindow(const std::vector<int>& notes) {
    std::array<long, 128> count{};
    for (const int n : notes) ++count[static_cast<size_t>(std::clamp(n, 0, 127))];
    int best = 48;
    long bestInside = -1, bestMoves = 0;
    for (int low = 0; low <= 96; low += 12) {
        long inside = 0;
        for (int n = low; n < low + 24 && n < 128; ++n) inside += count[static_cast<size_t>(n)];
        // The notes outside, weighted by the octaves they move.
        long moves = 0;
        for (int n = 0; n < 128; ++n) {
            if (count[static_cast<size_t>(n)] == 0) continue;
            moves += count[static_cast<size_t>(n)] * (std::abs(foldIntoWindow(n, low) - n) / 12);
        }
        const bool better = inside > bestInside || (inside == bestInside && moves < bestMoves) ||
                            (inside == bestInside && moves == bestMoves && std::abs(low + 12 - 60) < std::abs(best + 12 - 60));
        if (better) {
            best = low;
            bestInside = inside;
            bestMoves = moves;
        }
    }
    return best;
}

MelodyReduction reduceMelody(MidiFile* file, int track) {
    MelodyReduction result;
    if (!file) {
        result.error = "no MIDI file";
        return result;
    }
    if (track >= 0 && track >= MidiFile_getNumberOfTracks(file)) {
        result.error = "there is no track " + std::to_string(track) + " (the file has " +
                       std::to_string(MidiFile_getNumberOfTracks(file)) + ")";
        return result;
    }
    Collected all = collect(file);
    if (!all.anyNotes) {
        result.error = all.drumNotes ? "only drums (channel 10), no melody" : "no notes";
        return result;
    }
    const double quarter = quarterTicks(file);
    const int tolerance = static_cast<int>(std::lround(quarter / 8.0));
    std::vector<size_t> candidates;
    for (size_t i = 0; i < all.parts.size(); ++i)
        if (track < 0 || all.parts[i].track == track) candidates.push_back(i);
    if (candidates.empty()) {
        result.error = "track " + std::to_string(track) + " has no notes outside channel 10";
        return result;
    }
    const size_t chosen = bestPart(all.parts, candidates, all.lyricTicks, tolerance);
    Part& part = all.parts[chosen];
    result.track = part.track;
    result.channel = part.channel;
    result.notes = reducePart(std::move(part.notes), quarter);

    std::vector<int> pitches;
    pitches.reserve(result.notes.size());
    for (const MelodyNote& n : result.notes) pitches.push_back(n.note);
    result.windowLow = bestKeyWindow(pitches);
    for (MelodyNote& n : result.notes) n.note = foldIntoWindow(n.note, result.windowLow);

    if (result.notes.size() < static_cast<size_t>(kMinMelodyNotes)) {
        result.error = "only " + std::to_string(result.notes.size()) + " melody notes (at least " +
                       std::to_string(kMinMelodyNotes) + " are needed)";
        result.notes.clear();
    }
    return result;
}
