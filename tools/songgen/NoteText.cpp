/*
 * Turns a song's note text into a Song in one pass, line by line: header lines go to
 * parseHeaderLine until "notes:" is met, after which each line is split into words that are bar
 * lines, notes or rests. A running tick count serves as the clock, giving each note its start and
 * each bar its length. Helpers report a bare reason, and the caller adds the line number, and for
 * a bad note also the word. Bars are checked only once the whole text is read, because only then
 * is the last bar known. The other functions name notes and test whether a song fits the key
 * strip.
 */
#include "NoteText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>

namespace songgen {
namespace {

// Returns a view into the caller's text, so that text must outlive the result. The casts matter
// because isspace is undefined for negative chars, which the bytes of a Chinese title can be.
std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A '#' that starts a word starts a comment; inside a word it is a sharp.
std::string_view stripComment(std::string_view line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // In "F#4/4 # slow" the first '#' follows a letter and stays, while the second follows a
        // space and cuts the line there. This runs on header lines too, so a title cannot contain
        // a word that starts with '#'.
        if (line[i] == '#' && (i == 0 || std::isspace(static_cast<unsigned char>(line[i - 1])))) {
            return line.substr(0, i);
        }
    }
    return line;
}

bool parseInt(std::string_view s, int& value) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, value);
    // Requiring the whole view to be consumed refuses "4x", an empty string and trailing spaces. A
    // leading minus is accepted, which is what lets an octave of -1 through; a number too large
    // for int fails through ec.
    return ec == std::errc() && p == end;
}

std::string at(int line, const std::string& message) {
    return "line " + std::to_string(line) + ": " + message;
}

// Duration part after '/': "4", "8.", "8t", "16". Ticks for the resolution, or
// -1 with an error message.
int parseDuration(std::string_view s, int resolution, std::string& error) {
    bool dotted = false;
    bool triplet = false;
    // Suffixes are peeled from the back, so "8.t" and "8t." mean the same. Both may be present,
    // which gives back the plain value, since 3/2 times 2/3 is 1.
    while (!s.empty() && (s.back() == '.' || s.back() == 't')) {
        bool& flag = s.back() == '.' ? dotted : triplet;
        if (flag) {
            error = "a duration takes at most one '.' and one 't'";
            return -1;
        }
        flag = true;
        s.remove_suffix(1);
    }
    int value = 0;
    if (!parseInt(s, value) || (value != 1 && value != 2 && value != 4 && value != 8 && value != 16 &&
                                value != 32)) {
        error = "the duration must be 1, 2, 4, 8, 16 or 32";
        return -1;
    }
    // A whole note is 4 quarters; dotted is 3/2 of the value, triplet 2/3.
    const long numerator = 4L * resolution * (dotted ? 3 : 2) * (triplet ? 2 : 3);
    // Both factors are kept over a common 2 * 3 so that nothing is rounded before the check below.
    // At resolution 480, "8." gives 17280 / 48 = 360 ticks and "8t" gives 7680 / 48 = 160.
    const long denominator = static_cast<long>(value) * 2 * 3;
    // Refused rather than rounded, since a rounding error would shift every later note. At
    // resolution 24, "32t" is exactly 2 ticks, but "32." would be 4.5.
    if (numerator % denominator != 0) {
        error = "the duration is not a whole number of ticks at resolution " + std::to_string(resolution);
        return -1;
    }
    return static_cast<int>(numerator / denominator);
}

// Pitch part before '/': "C4", "F#3", "Bb4". MIDI note number, or -1.
int parsePitch(std::string_view s, std::string& error) {
    // Semitones above C, indexed by letter. A and B come first in the alphabet but are the highest
    // in an octave, which starts at C.
    static constexpr int kLetterClass[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    if (s.empty()) {
        error = "a note needs a letter A-G";
        return -1;
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    if (letter < 'A' || letter > 'G') {
        error = "a note needs a letter A-G or R for a rest";
        return -1;
    }
    int pitchClass = kLetterClass[letter - 'A'];
    s.remove_prefix(1);
    if (!s.empty() && (s[0] == '#' || s[0] == 'b')) {
        // May leave the range 0 to 11 on purpose: the octave belongs to the letter, so "Cb4"
        // becomes 59, the same key as B3, and "B#4" becomes 72, the same key as C5.
        pitchClass += s[0] == '#' ? 1 : -1;
        s.remove_prefix(1);
    }
    int octave = 0;
    if (!parseInt(s, octave)) {
        error = "a note needs an octave number after its letter (C4 is middle C)";
        return -1;
    }
    // Octave -1 starts at note 0, hence the + 1: C4 is 5 * 12 + 0 = 60, and G9 is 10 * 12 + 7 =
    // 127, the highest note allowed.
    const int note = (octave + 1) * 12 + pitchClass;
    if (note < 0 || note > 127) {
        error = "the note is outside the MIDI range C-1 to G9";
        return -1;
    }
    return note;
}

// The keys met so far, used to refuse duplicates and, at "notes:", to find missing ones. The
// transparent std::less<> allows a lookup by string_view without building a string.
struct Header {
    std::set<std::string, std::less<>> seen;
};

bool parseHeaderLine(std::string_view line, int lineNumber, Song& song, Header& header,
                     std::string& error) {
    // Only the first colon separates key from value, so "melody: public domain: old tune" keeps
    // its second colon inside the value.
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        error = at(lineNumber, "expected \"key: value\" or \"notes:\"");
        return false;
    }
    const std::string_view key = trim(line.substr(0, colon));
    const std::string_view value = trim(line.substr(colon + 1));
    if (header.seen.count(key)) {
        error = at(lineNumber, "\"" + std::string(key) + "\" is given twice");
        return false;
    }
    header.seen.emplace(key);
    if (key == "title") {
        if (value.empty()) {
            error = at(lineNumber, "the title is empty");
            return false;
        }
        song.title = value;
    } else if (key == "melody") {
        constexpr std::string_view kPublicDomain = "public domain:";
        // The prefix alone is not enough: some text must follow it to say why the melody is in the
        // public domain.
        const bool publicDomain = value.substr(0, kPublicDomain.size()) == kPublicDomain &&
                                  !trim(value.substr(kPublicDomain.size())).empty();
        if (!publicDomain && value != "original stand-in") {
            error = at(lineNumber, "melody must be \"public domain: <why>\" or \"original stand-in\"");
            return false;
        }
        song.melody = value;
    } else if (key == "tempo") {
        int tempo = 0;
        if (!parseInt(value, tempo) || tempo < 20 || tempo > 300) {
            error = at(lineNumber, "tempo must be a whole number of quarter notes per minute, 20 to 300");
            return false;
        }
        song.tempo = tempo;
    } else if (key == "resolution") {
        int resolution = 0;
        if (!parseInt(value, resolution) || resolution < 24 || resolution > 32767) {
            error = at(lineNumber, "resolution must be 24 to 32767 ticks per quarter note");
            return false;
        }
        song.resolution = resolution;
    } else if (key == "meter") {
        const size_t slash = value.find('/');
        int numerator = 0;
        int denominator = 0;
        // parseInt accepts no spaces, so "3 / 4" is refused although spaces around the whole value
        // have been trimmed.
        if (slash == std::string_view::npos || !parseInt(value.substr(0, slash), numerator) ||
            !parseInt(value.substr(slash + 1), denominator) || numerator < 1 || numerator > 32 ||
            (denominator != 2 && denominator != 4 && denominator != 8 && denominator != 16)) {
            error = at(lineNumber, "meter must look like 4/4, 3/4 or 6/8");
            return false;
        }
        song.meterNumerator = numerator;
        song.meterDenominator = denominator;
    } else {
        error = at(lineNumber, "unknown key \"" + std::string(key) + "\"");
        return false;
    }
    return true;
}

// One closed bar. Empty bars are never recorded, so ticks is above zero.
struct Bar {
    int ticks;
    int line;  // where the bar ends
};

// Every bar is one measure long, but the first may be a pickup and the last
// may stop short.
bool checkBars(const std::vector<Bar>& bars, int measureTicks, std::string& error) {
    for (size_t i = 0; i < bars.size(); ++i) {
        // A short bar passes only at either end, and a bar that is too long passes nowhere. In a
        // song with a single bar, that bar is both first and last and may be short.
        const bool mayBeShort = i == 0 || i + 1 == bars.size();
        if (bars[i].ticks == measureTicks || (mayBeShort && bars[i].ticks < measureTicks)) continue;
        error = at(bars[i].line, "bar " + std::to_string(i + 1) + " lasts " + std::to_string(bars[i].ticks) +
                                     " ticks; a measure is " + std::to_string(measureTicks));
        return false;
    }
    return true;
}

}  // namespace

bool parseNoteText(std::string_view text, Song& song, std::string& error) {
    song = Song{};
    Header header;
    bool inNotes = false;
    int tick = 0;
    int measureTicks = 0;
    int barStart = 0;
    bool sawBarLine = false;
    int lastLine = 0;
    std::vector<Bar> bars;

    int lineNumber = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = trim(stripComment(line));
        if (line.empty()) continue;

        if (!inNotes) {
            if (line == "notes:") {
                // All five keys are required, so the defaults in Song never stand in for a
                // forgotten line. It also guarantees that the resolution and meter are set before
                // the first duration is worked out.
                for (const char* key : {"title", "melody", "tempo", "resolution", "meter"}) {
                    if (!header.seen.count(std::string_view(key))) {
                        error = at(lineNumber, std::string("the header lacks \"") + key + "\"");
                        return false;
                    }
                }
                inNotes = true;
                // Multiplying before dividing keeps the integer result exact for common meters: at
                // resolution 480, both 3/4 and 6/8 give 1440 ticks.
                measureTicks = song.resolution * 4 * song.meterNumerator / song.meterDenominator;
                continue;
            }
            if (!parseHeaderLine(line, lineNumber, song, header, error)) return false;
            continue;
        }

        lastLine = lineNumber;
        // Bar lines may touch the notes ("|C4/4"): treat them as words of their own.
        std::string spaced;
        for (char c : line) {
            if (c == '|') {
                spaced += " | ";
            } else {
                spaced += c;
            }
        }
        std::string_view rest = spaced;
        while (true) {
            rest = trim(rest);
            if (rest.empty()) break;
            size_t wordEnd = 0;
            while (wordEnd < rest.size() && !std::isspace(static_cast<unsigned char>(rest[wordEnd]))) ++wordEnd;
            const std::string_view word = rest.substr(0, wordEnd);
            rest.remove_prefix(wordEnd);

            if (word == "|") {
                // A bar line right at the start, or two in a row, closes no bar.
                if (tick > barStart) bars.push_back({tick - barStart, lineNumber});
                // Moved even when no bar was recorded, so the next bar is always measured from the
                // latest bar line.
                barStart = tick;
                sawBarLine = true;
                continue;
            }
            const size_t slash = word.find('/');
            if (slash == std::string_view::npos) {
                error = at(lineNumber, "\"" + std::string(word) + "\" is not a note: write it like C4/4 or R/8");
                return false;
            }
            std::string why;
            // The duration is parsed before the pitch because rests need it too.
            const int ticks = parseDuration(word.substr(slash + 1), song.resolution, why);
            if (ticks < 0) {
                error = at(lineNumber, "\"" + std::string(word) + "\": " + why);
                return false;
            }
            const std::string_view pitch = word.substr(0, slash);
            // A rest stores nothing and only moves the clock on below, so it shows up as a gap
            // between the start ticks of its neighbours.
            if (pitch != "R" && pitch != "r") {
                const int note = parsePitch(pitch, why);
                if (note < 0) {
                    error = at(lineNumber, "\"" + std::string(word) + "\": " + why);
                    return false;
                }
                song.notes.push_back({note, tick, ticks});
            }
            tick += ticks;
        }
    }
    if (!inNotes) {
        error = at(lineNumber, "the text has no \"notes:\" line");
        return false;
    }
    // A text without any bar lines is accepted unmeasured. Otherwise the music after the last '|'
    // counts as a final bar; when the text ends with '|', tick equals barStart and there is
    // nothing left to add.
    if (sawBarLine) {
        if (tick > barStart) bars.push_back({tick - barStart, lastLine});
        if (!checkBars(bars, measureTicks, error)) return false;
    }
    // Includes trailing rests, which no entry in notes records.
    song.endTick = tick;
    return true;
}

std::string noteName(int note) {
    static constexpr const char* kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    // The range check also keeps the index into the name table from going negative. Note 0 comes
    // out as "C-1".
    if (note < 0 || note > 127) return "?";
    return kNames[note % 12] + std::to_string(note / 12 - 1);
}

bool checkPlayable(const Song& song, int minNotes, std::string& error) {
    if (static_cast<int>(song.notes.size()) < minNotes) {
        error = "the melody has " + std::to_string(song.notes.size()) + " notes; at least " +
                std::to_string(minNotes) + " are needed";
        return false;
    }
    // The iterators are dereferenced below, so the song must not be empty. The count check above
    // ensures that only when minNotes is at least 1.
    auto [low, high] = std::minmax_element(song.notes.begin(), song.notes.end(),
                                           [](const SongNote& a, const SongNote& b) { return a.note < b.note; });
    // Integer division rounds down to a C. A lowest note of 64 (E4) puts the strip at 60 to 83, so
    // a song reaching 84 fails although it spans only 20 semitones. Only the top needs a check, as
    // the lowest note is on the strip by construction.
    const int stripLow = low->note / 12 * 12;
    const int stripHigh = stripLow + 23;
    if (high->note > stripHigh) {
        error = "notes " + noteName(low->note) + " to " + noteName(high->note) +
                " do not fit the 24-key strip " + noteName(stripLow) + " to " + noteName(stripHigh);
        return false;
    }
    return true;
}

}  // namespace songgen
