/*
 * Builds MIDI files byte by byte, keeps them in a scratch directory, and turns loaded files into
 * text that tests can compare. The byte builders nest: header and track wrap their content through
 * chunk, and join puts the chunks together for writeFile. On the reading side, describeTrack and
 * describeEvents walk the per-track and whole-file lists and make one line per event, so a failed
 * comparison prints readable events. checkInvariants walks both lists of the same file and checks
 * that they agree.
 */
#include "MidiTestSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/platform/FileUtils.h"

namespace miditest {

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes header(int format, int tracks, unsigned char division0, unsigned char division1) {
    // The 16-bit fields are written high byte first: format 1 with 16 tracks gives 00 01 00 10.
    // With the two division bytes the content is always 6 bytes long.
    return chunk("MThd", {static_cast<unsigned char>(format >> 8), static_cast<unsigned char>(format),
                          static_cast<unsigned char>(tracks >> 8), static_cast<unsigned char>(tracks), division0,
                          division1});
}

Bytes chunk(const char* id, const Bytes& content, long length) {
    // A negative length means the real size of the content. Any other value is written as given,
    // even if it disagrees with the content, so a chunk can state a false length. The id must have
    // at least four characters.
    const unsigned long n = length < 0 ? content.size() : static_cast<unsigned long>(length);
    Bytes out(id, id + 4);
    // High byte first, as the format requires: 300 is written as 00 00 01 2C.
    out.push_back(static_cast<unsigned char>(n >> 24));
    out.push_back(static_cast<unsigned char>(n >> 16));
    out.push_back(static_cast<unsigned char>(n >> 8));
    out.push_back(static_cast<unsigned char>(n));
    out.insert(out.end(), content.begin(), content.end());
    return out;
}

// No end of track is added, so the caller's bytes must include it if the track is to have one.
Bytes track(const Bytes& events) { return chunk("MTrk", events); }

// Call this before writing a file, not to look one up, since it deletes what is there. The
// directory name is appended directly, so the writable path has to end in a separator.
std::string scratchPath(const std::string& name) {
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath() + "midi-fixtures/";
    std::filesystem::create_directories(dir);
    // The directory outlives the run: a file left by an earlier run must not
    // stand in for one this run fails to write.
    std::error_code ignored;
    // With an error code this overload reports failure without throwing, and a file that doesn't
    // exist is not an error.
    std::filesystem::remove(dir + name, ignored);
    return dir + name;
}

std::string writeFile(const std::string& name, const Bytes& bytes) {
    const std::string path = scratchPath(name);
    // Binary mode keeps a 0x0A byte from being expanded on Windows. The stream closes on return,
    // so the bytes are written out before the caller opens the path.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

Bytes readFile(const std::string& path) {
    // A file that can't be opened gives an empty result and no error, so callers assert that the
    // save succeeded first.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

std::string hex(const unsigned char* data, int length) {
    // Empty data still yields a visible field, so the line keeps its number of fields.
    if (data == nullptr || length <= 0) return "-";
    std::string out;
    char two[3];
    for (int i = 0; i < length; ++i) {
        std::snprintf(two, sizeof two, "%02x", data[i]);
        out += two;
    }
    return out;
}

}  // namespace

std::string describeEvent(MidiFileEvent* e) {
    const int type = MidiFileEvent_getType(e);
    std::string s = std::to_string(MidiFileEvent_getTick(e)) + " " +
                    std::to_string(MidiFileTrack_getNumber(MidiFileEvent_getTrack(e))) + " " + std::to_string(type) +
                    " ";
    if (type == MidiFileEventType_Sysex) {
        const int n = MidiFileSysexEvent_getDataLength(e);
        return s + std::to_string(n) + " " + hex(MidiFileSysexEvent_getData(e), n);
    }
    if (type == MidiFileEventType_Meta) {
        const int n = MidiFileMetaEvent_getDataLength(e);
        return s + std::to_string(MidiFileMetaEvent_getNumber(e)) + " " + std::to_string(n) + " " +
               hex(MidiFileMetaEvent_getData(e), n);
    }
    // The packed message gives every channel kind's fields without a switch.
    const unsigned packed = static_cast<unsigned>(MidiFileVoiceEvent_getData(e));
    // The status is in the low byte and the data bytes follow: 0x643C90 gives channel 0, f1 = 0x3C
    // = 60 and f2 = 0x64 = 100.
    int f1 = static_cast<int>((packed >> 8) & 0xFF);
    int f2 = static_cast<int>((packed >> 16) & 0xFF);
    // The wheel's two data bytes form one value, so it is shown whole and the second field is held
    // at 0.
    if (type == MidiFileEventType_PitchWheel) {
        f1 = MidiFilePitchWheelEvent_getValue(e);
        f2 = 0;
    }
    return s + std::to_string(packed & 0x0F) + " " + std::to_string(f1) + " " + std::to_string(f2);
}

std::vector<std::string> describeEvents(MidiFile* file) {
    std::vector<std::string> lines;
    for (MidiFileEvent* e = MidiFile_getFirstEvent(file); e != nullptr; e = MidiFileEvent_getNextEventInFile(e)) {
        lines.push_back(describeEvent(e));
    }
    return lines;
}

std::vector<std::string> describeTrack(MidiFileTrack* track) {
    std::vector<std::string> lines;
    for (MidiFileEvent* e = MidiFileTrack_getFirstEvent(track); e != nullptr;
         e = MidiFileEvent_getNextEventInTrack(e)) {
        lines.push_back(describeEvent(e));
    }
    return lines;
}

// Returns an empty string if all holds, otherwise the first broken rule, so comparing with ""
// prints the reason.
std::string checkInvariants(MidiFile* file) {
    std::set<MidiFileEvent*> inTracks;
    int number = 0;
    MidiFileTrack* previousTrack = nullptr;
    for (MidiFileTrack* t = MidiFile_getFirstTrack(file); t != nullptr; t = MidiFileTrack_getNextTrack(t), ++number) {
        if (MidiFileTrack_getNumber(t) != number) return "track numbered " + std::to_string(MidiFileTrack_getNumber(t));
        if (MidiFileTrack_getPreviousTrack(t) != previousTrack) return "track back link";
        if (MidiFileTrack_getMidiFile(t) != file) return "track's file";
        previousTrack = t;
        MidiFileEvent* previous = nullptr;
        for (MidiFileEvent* e = MidiFileTrack_getFirstEvent(t); e != nullptr;
             e = MidiFileEvent_getNextEventInTrack(e)) {
            if (MidiFileEvent_getTrack(e) != t) return "event's track";
            if (MidiFileEvent_getPreviousEventInTrack(e) != previous) return "in-track back link";
            // Equal ticks are allowed; only a step backwards fails.
            if (previous != nullptr && MidiFileEvent_getTick(previous) > MidiFileEvent_getTick(e)) {
                return "track ticks decrease";
            }
            inTracks.insert(e);
            previous = e;
        }
        // For an empty track previous is still null, so the last event must be null too.
        if (MidiFileTrack_getLastEvent(t) != previous) return "track's last event";
        if (previous != nullptr && MidiFileTrack_getEndTick(t) < MidiFileEvent_getTick(previous)) {
            return "end tick below last event";
        }
    }
    if (MidiFile_getLastTrack(file) != previousTrack) return "file's last track";
    if (MidiFile_getNumberOfTracks(file) != number) return "number of tracks";
    size_t inFile = 0;
    MidiFileEvent* previous = nullptr;
    for (MidiFileEvent* e = MidiFile_getFirstEvent(file); e != nullptr; e = MidiFileEvent_getNextEventInFile(e)) {
        if (MidiFileEvent_getPreviousEventInFile(e) != previous) return "in-file back link";
        if (previous != nullptr && MidiFileEvent_getTick(previous) > MidiFileEvent_getTick(e)) {
            return "file ticks decrease";
        }
        if (inTracks.count(e) == 0) return "event in the file list but in no track";
        previous = e;
        ++inFile;
    }
    if (MidiFile_getLastEvent(file) != previous) return "file's last event";
    // Each event in the file list was found in a track, and the back links rule out one appearing
    // twice, so equal counts mean both hold the same events. Five in the tracks and four in the
    // file list would fail here.
    if (inFile != inTracks.size()) return "track lists and file list differ in size";
    return {};
}

}  // namespace miditest
