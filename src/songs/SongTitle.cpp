/*
 * Turns the raw bytes of a melody file's text events into one printable title. The walk over
 * tracks and events hands each candidate to titleFromText, which strips a karaoke tag, settles the
 * encoding, cleans the line and drops placeholder names; the first non-empty result ends the
 * search. When no event gives a title, the file name goes through the same decoding and cleaning.
 * The UTF-8 scanner at the bottom serves both halves: decoding asks it whether bytes are already
 * UTF-8, and cleaning uses it to step over whole characters, so a cut never splits one.
 */
#include "songs/SongTitle.h"

#include <iconv.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "midi/MidiFile.h"

namespace SongTitle {

namespace {

// Length of the UTF-8 sequence at `i`, or 0 when it is not a valid one
// (overlong forms, surrogates and values past U+10FFFF are not).
size_t utf8SequenceAt(const std::string& s, size_t i) {
    const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    if (c < 0x80) return 1;
    size_t length = 0;
    unsigned min = 0;
    unsigned value = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and above only values past U+10FFFF,
    // so they fail here with the stray continuation bytes 0x80-0xBF.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, min = 0x80, value = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, min = 0x800, value = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, min = 0x10000, value = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the string is invalid; this also keeps the loop below
    // inside the string.
    if (i + length > s.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    // The lead byte alone cannot rule out every bad value. ED A0 80 has a good shape but adds up
    // to 0xD800, a surrogate; E0 80 80 adds up to 0, below the minimum 0x800 for three bytes.
    if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
    return length;
}

bool isUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8SequenceAt(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

// GBK to UTF-8 through the C library's iconv; false unless every byte converts.
bool fromGbk(const std::string& bytes, std::string& out) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    // iconv takes a pointer to non-const input, so it works on a copy.
    std::string in = bytes;
    // Four output bytes per input byte is more than GBK needs (two bytes become at most three or
    // four), so running out of room is no cause of failure; the extra 4 keep the buffer non-empty
    // for empty input.
    std::vector<char> buffer(bytes.size() * 4 + 4);
    char* src = in.data();
    size_t srcLeft = in.size();
    char* dst = buffer.data();
    size_t dstLeft = buffer.size();
    const size_t done = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    iconv_close(cd);
    // iconv returns -1 for an invalid or cut-off sequence. The descriptor is closed before this
    // test, so both outcomes release it.
    if (done == static_cast<size_t>(-1) || srcLeft != 0) return false;
    out.assign(buffer.data(), static_cast<size_t>(dst - buffer.data()));
    return isUtf8(out);
}

std::string fromLatin1(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes
            // C3 A9.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Names that sequencers give a track by themselves ("Untitled", "Track 1",
// "Tempo Track"), which say nothing of the song.
bool isPlaceholderName(const std::string& title) {
    std::string t;
    for (const char c : title) t.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    static const char* const kWhole[] = {"tempo", "tempo track", "tempo map", "conductor", "conductor track",
                                         "soft karaoke", "words", "noname", "no name", "new song"};
    for (const char* w : kWhole)
        if (t == w) return true;
    static const char* const kNumbered[] = {"untitled", "track", "sequence", "seq", "song"};
    for (const char* w : kNumbered) {
        const size_t n = std::strlen(w);
        if (t.compare(0, n, w) != 0) continue;
        size_t i = n;
        while (i < t.size() && (t[i] == ' ' || t[i] == '-' || t[i] == '_' || t[i] == '#' ||
                                std::isdigit(static_cast<unsigned char>(t[i]))))
            ++i;
        // Only a name used up entirely by the word, digits and separators counts: "Track 12" and
        // plain "track" are placeholders, while "Song of Joy" stops at the "o" and is kept.
        if (i == t.size()) return true;
    }
    return false;
}

// The title a text event offers, or "" when it offers none.
std::string titleFromText(const std::string& bytes) {
    std::string text = bytes;
    if (!text.empty() && text[0] == '@') {
        // Karaoke files tag their texts: "@T" is a title, the rest are not.
        if (text.size() < 2 || text[1] != 'T') return {};
        text.erase(0, 2);
    }
    // Cleaning comes before the placeholder test, so stray spaces or control characters around
    // "Track 1" do not hide it.
    std::string title = tidy(decode(text));
    return isPlaceholderName(title) ? std::string() : title;
}

}  // namespace

// The order runs from the strictest test to the loosest. Latin-1 accepts any bytes, so it must
// come last; it also takes over when iconv offers no GBK converter.
std::string decode(const std::string& bytes) {
    if (isUtf8(bytes)) return bytes;
    std::string converted;
    if (fromGbk(bytes, converted)) return converted;
    return fromLatin1(bytes);
}

std::string tidy(const std::string& utf8) {
    std::string out;
    size_t characters = 0;
    bool pendingSpace = false;
    for (size_t i = 0; i < utf8.size() && characters < kMaxLength;) {
        size_t n = utf8SequenceAt(utf8, i);
        if (n == 0) n = 1;  // not expected: the caller gives UTF-8
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (n == 1 && (c <= 0x20 || c == 0x7F)) {
            // A run of blanks is only remembered, and written as one space when a printable
            // character follows. Blanks before the first character are dropped, and a run at the
            // end of the input stays pending.
            pendingSpace = !out.empty();
            i += 1;
            continue;
        }
        if (pendingSpace) {
            out.push_back(' ');
            ++characters;
            pendingSpace = false;
            if (characters >= kMaxLength) break;
        }
        out.append(utf8, i, n);
        ++characters;
        i += n;
    }
    return out;
}

std::string of(MidiFile* file, const std::string& fileName) {
    for (MidiFileTrack* track = MidiFile_getFirstTrack(file); track; track = MidiFileTrack_getNextTrack(track)) {
        for (MidiFileEvent* event = MidiFileTrack_getFirstEvent(track); event;
             event = MidiFileEvent_getNextEventInTrack(event)) {
            if (MidiFileEvent_getType(event) != MidiFileEventType_Meta) continue;
            const int number = MidiFileMetaEvent_getNumber(event);
            // In the MIDI file format, meta event 1 is general text and 3 is a sequence or track
            // name.
            if (number != 1 && number != 3) continue;
            const unsigned char* data = MidiFileMetaEvent_getData(event);
            const int length = MidiFileMetaEvent_getDataLength(event);
            if (!data || length <= 0) continue;
            const std::string title = titleFromText(std::string(reinterpret_cast<const char*>(data),
                                                                static_cast<size_t>(length)));
            if (!title.empty()) return title;
        }
    }
    // Only the last extension goes: "a.b.mid" gives "a.b". The stem is not tested for placeholder
    // names, so "Track 1.mid" is titled "Track 1".
    const std::string stem = tidy(decode(std::filesystem::path(fileName).stem().string()));
    return stem.empty() ? "song" : stem;
}

}  // namespace SongTitle
