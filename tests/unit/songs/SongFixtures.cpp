/*
 * Builds small MIDI files in memory for the song tests and handles the files those tests put on
 * disk. A test usually starts with newFile(), appends tracks with addTrack() and fills them with
 * addNotes(), often from a line(). The caller owns the resulting file until it frees it or passes
 * it to save(), which frees it. Whatever is written here lands under fixtures/ in the writable
 * path.
 */
#include "SongFixtures.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/platform/FileUtils.h"
#include "midi/MidiFile.h"
#include "songs/MelodyReducer.h"

namespace fs = std::filesystem;

namespace song_fixtures {

// Note i starts at first + i * step. A negative length makes each note last a whole step, so
// neighbours touch; step 480 with length 440 leaves gaps of 40 ticks.
std::vector<Note> line(int first, int step, const std::vector<int>& pitches, int length) {
    std::vector<Note> notes;
    for (size_t i = 0; i < pitches.size(); ++i)
        notes.push_back(Note{first + static_cast<int>(i) * step, length < 0 ? step : length, pitches[i]});
    return notes;
}

// The tempo and time signature take track 0, so the first addTrack() after this is track 1.
MidiFile* newFile(int format, int resolution, float bpm) {
    MidiFile* file = MidiFile_new(format, 0, resolution);
    MidiFileTrack* conductor = MidiFile_createTrack(file);
    MidiFileTrack_createTempoEvent(conductor, 0, bpm);
    MidiFileTrack_createTimeSignatureEvent(conductor, 0, 4, 4);
    return file;
}

MidiFileTrack* addTrack(MidiFile* file, const char* name) {
    MidiFileTrack* track = MidiFile_createTrack(file);
    // Meta event 3 is the track name; a null name leaves the track without one.
    if (name) addMeta(track, 0, 3, name);
    return track;
}

void addNotes(MidiFileTrack* track, int channel, const std::vector<Note>& notes) {
    for (const Note& n : notes)
        MidiFileTrack_createNoteStartAndEndEvents(track, n.tick, n.tick + n.length, channel, n.note, n.velocity, 0);
}

void addMeta(MidiFileTrack* track, int tick, int number, const std::string& bytes) {
    MidiFileTrack_createMetaEvent(track, tick, number, static_cast<int>(bytes.size()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()));
}

// Empties the directory if it exists. The returned path ends in a slash, so a file name can be
// appended directly.
std::string freshDirectory(const std::string& name) {
    const std::string dir = engine::FileUtils::getInstance()->getWritablePath() + "fixtures/" + name + "/";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    return dir;
}

std::string save(MidiFile* file, const std::string& name) {
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + "fixtures/" + name;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    MidiFile_save(file, path.c_str());
    // The caller's pointer is dead after this, so a file passed to save() must not be freed again.
    MidiFile_free(file);
    return path;
}

std::string saveBytes(const std::string& bytes, const std::string& name) {
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + "fixtures/" + name;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // Binary mode keeps newline bytes from being translated.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// A file that can't be opened reads as an empty string, just like an empty file.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::set<std::string> filesIn(const std::string& dir) {
    std::set<std::string> names;
    std::error_code ec;
    if (!fs::exists(dir, ec)) return names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

const std::vector<int> kFirstPattern = {60, 62, 64, 60, 60, 62, 64, 60};
const std::vector<int> kSecondPattern = {71, 69, 67, 65, 64, 62, 60, 59, 57};

// No separate tempo track here: the patterns are tracks 0 and 1, each counting from tick 0. Their
// last notes start at 7 * 96 = 672 and 8 * 48 = 384.
MidiFile* formatTwoPatterns() {
    MidiFile* file = MidiFile_new(2, 0, 96);
    MidiFileTrack* first = MidiFile_createTrack(file);
    MidiFileTrack_createTempoEvent(first, 0, 90.f);
    addNotes(first, 0, line(0, 96, kFirstPattern));
    MidiFileTrack* second = MidiFile_createTrack(file);
    MidiFileTrack_createTempoEvent(second, 0, 140.f);
    addNotes(second, 0, line(0, 48, kSecondPattern));
    return file;
}

std::vector<int> pitchesOf(const MelodyReduction& melody) {
    std::vector<int> pitches;
    for (const MelodyNote& n : melody.notes) pitches.push_back(n.note);
    return pitches;
}

}  // namespace song_fixtures
