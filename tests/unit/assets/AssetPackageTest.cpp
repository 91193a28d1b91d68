// The package must hold every file the code names: a typo in a picture name,
// a song without a sample, or an atlas cell of the wrong size fails here
// instead of on a player's screen.

#include "engine/platform/FileUtils.h"
#include "midi/MidiFile.h"
#include "songs/SongCatalogue.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The resource folders the application adds at start-up, in its order.
const char* const kSearchPaths[] = {"res/GameScene/character", "res/GameScene/result", "res/GameScene/ui",
                                    "res/MainScene", "res/MainScene/help", "Audio", "fonts", "Midi"};

// Names in src/ that are not package files: the MIDI loader's working copy.
const std::set<std::string> kNotPackageFiles = {"test.mid"};

// Borrows the FileUtils instance that the whole program shares and points it at the package under
// test for the length of one test, so the lookups go through the application's own search code.
class AssetPackage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* assets = std::getenv("VIDUV_ASSETS");
        ASSERT_NE(assets, nullptr) << "VIDUV_ASSETS names the package folder";
        // The assertion above returns from SetUp, so a null pointer never reaches this string
        // assignment.
        root_ = assets;
        files_ = engine::FileUtils::getInstance();
        // Root and paths are read before the setters below overwrite them; TearDown has no other
        // copy to restore.
        savedRoot_ = files_->getResourceRoot();
        savedPaths_ = files_->getSearchPaths();
        files_->setResourceRoot(root_);
        // Starting from an empty list keeps a folder added by earlier code from resolving a name
        // that the folders below do not hold.
        files_->setSearchPaths({});
        for (const char* p : kSearchPaths) files_->addSearchPath(p);
    }
    void TearDown() override {
        files_->setResourceRoot(savedRoot_);
        files_->setSearchPaths(savedPaths_);
    }

    std::string root_;
    engine::FileUtils* files_ = nullptr;
    std::string savedRoot_;
    std::vector<std::string> savedPaths_;
};

// Reads the whole file as raw bytes. Binary mode matters because pngSize reads pictures through
// this too, and newline translation would shift the header offsets. A file that cannot be opened
// gives an empty string, not an error.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Sprite-frame names of every atlas in the package ("001.png" is a frame of
// "highscore.plist", not a file).
std::set<std::string> atlasFrameNames(const std::string& root) {
    std::set<std::string> names;
    const std::regex key("<key>([^<]+\\.png)</key>");
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".plist") continue;
        const std::string text = readText(entry.path());
        // The iterator points into `text`, so the string has to be a named local that outlives the
        // loop. Capture 1 is the name without its tags, and the set folds names that occur in
        // several atlases.
        for (std::sregex_iterator it(text.begin(), text.end(), key), end; it != end; ++it) names.insert((*it)[1]);
    }
    return names;
}

// Summary of one melody. The set is sorted, so its first and last elements are the lowest and
// highest note.
struct NoteRange {
    // Counts note starts, repeated pitches included; -1 means the file did not load.
    int count = 0;
    std::set<int> notes;
};

// The melody as the game reads it: every note start of every track.
NoteRange melodyOf(const std::string& path) {
    NoteRange range;
    MidiFile* file = MidiFile_load(path.c_str());
    if (file == nullptr) {
        // Keeps a file that fails to load apart from one that loads without notes, which gives 0.
        range.count = -1;
        return range;
    }
    for (MidiFileTrack* track = MidiFile_getFirstTrack(file); track; track = MidiFileTrack_getNextTrack(track)) {
        for (MidiFileEvent* e = MidiFileTrack_getFirstEvent(track); e; e = MidiFileEvent_getNextEventInTrack(e)) {
            if (!MidiFileEvent_isNoteStartEvent(e)) continue;
            ++range.count;
            range.notes.insert(MidiFileNoteStartEvent_getNote(e));
        }
    }
    MidiFile_free(file);
    return range;
}

// Takes the picture's size from the PNG header without decoding it. On false, `width` and `height`
// are left as they were.
bool pngSize(const std::string& path, unsigned* width, unsigned* height) {
    const std::string data = readText(path);
    // The size test must come first: a compare that starts past the end of a string throws. 24
    // bytes cover the 8-byte signature, the chunk's length and type, and the two 4-byte sizes at
    // 16 and 20.
    if (data.size() < 24 || data.compare(1, 3, "PNG") != 0 || data.compare(12, 4, "IHDR") != 0) return false;
    // PNG numbers are big-endian: 00 00 01 F8 gives 256 + 248 = 504. The cast to unsigned char is
    // needed where char is signed, or F8 would be sign-extended and fill the upper bits.
    auto be32 = [&](size_t at) {
        return (unsigned(static_cast<unsigned char>(data[at])) << 24) |
               (unsigned(static_cast<unsigned char>(data[at + 1])) << 16) |
               (unsigned(static_cast<unsigned char>(data[at + 2])) << 8) |
               unsigned(static_cast<unsigned char>(data[at + 3]));
    };
    *width = be32(16);
    *height = be32(20);
    return true;
}

TEST_F(AssetPackage, EveryResourceNameInTheSourcesResolves) {
    const std::set<std::string> frames = atlasFrameNames(root_);
    // A quoted bare file name with a package extension; names with a format
    // directive are checked by the tests below.
    const std::regex quoted("\"([A-Za-z0-9_@./-]+\\.(png|jpg|mp3|wav|plist|mid|ttf))\"");
    int checked = 0;
    std::vector<std::string> missing;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(VIDUV_SOURCE_DIR) / "src")) {
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        const std::string text = readText(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) {
            const std::string name = (*it)[1];
            // Skipped names do not raise `checked`, so that count stands for real lookups only. A
            // name used in several places is looked up once for each use.
            if (name.front() == '.' || kNotPackageFiles.count(name) || frames.count(name)) continue;
            ++checked;
            if (files_->fullPathForFilename(name).empty())
                missing.push_back(name + " (" + entry.path().filename().string() + ")");
        }
    }
    // Song files are asked for by number, because the scan above sees only quoted literals.
    for (int n = 0; n < SongCatalogue::kSongCount; ++n) {
        ++checked;
        if (files_->fullPathForFilename(SongCatalogue::midiFileName(n)).empty())
            missing.push_back(SongCatalogue::midiFileName(n));
    }
    // Misses are gathered first, so one run reports them together instead of stopping at the
    // first.
    EXPECT_TRUE(missing.empty()) << "not in the package: " << ::testing::PrintToString(missing);
    // The song loop alone brings `checked` to kSongCount, so a strictly greater value proves that
    // the source scan looked up at least one name. A pattern that matched nothing would fail here
    // instead of passing unnoticed.
    EXPECT_GT(checked, SongCatalogue::kSongCount);
}

TEST_F(AssetPackage, EverySongLoadsWithEnoughNotesAndEveryNoteHasItsSample) {
    std::set<int> needed;
    for (int n = 0; n < SongCatalogue::kSongCount; ++n) {
        const std::string path = files_->fullPathForFilename(SongCatalogue::midiFileName(n));
        ASSERT_FALSE(path.empty()) << SongCatalogue::midiFileName(n);
        const NoteRange melody = melodyOf(path);
        // Stops on the -1 of a failed load; the checks after it would only describe an empty
        // melody.
        ASSERT_GE(melody.count, 0) << path << " does not load";
        EXPECT_GE(melody.count, 16) << SongCatalogue::midiFileName(n);
        // The strip shows two octaves from the C at or below the lowest note.
        if (!melody.notes.empty()) {
            // Integer division rounds down to the C: a lowest note of 55 gives 55 / 12 * 12 = 48,
            // so the strip covers 48 to 71 and a highest note of 72 fails.
            const int low = *melody.notes.begin() / 12 * 12;
            EXPECT_LT(*melody.notes.rbegin(), low + 24) << SongCatalogue::midiFileName(n) << " leaves the strip";
        }
        // The union over the songs means that a note shared by several melodies has its sample
        // looked up once.
        needed.insert(melody.notes.begin(), melody.notes.end());
    }
    for (int note = 50; note <= 70; ++note) needed.insert(note);  // preloaded at start-up
    for (int note : needed) {
        char name[32];
        std::snprintf(name, sizeof name, "piano_%d.mp3", note);
        EXPECT_FALSE(files_->fullPathForFilename(name).empty()) << name;
    }
    EXPECT_FALSE(files_->fullPathForFilename("error.mp3").empty());
}

TEST_F(AssetPackage, NumberedPicturesAndAtlasFramesExist) {
    for (int frame = 1; frame <= 13; ++frame) {
        char name[16];
        // Pads to three digits: 1 becomes 001.png and 13 becomes 013.png.
        std::snprintf(name, sizeof name, "%03d.png", frame);
        EXPECT_TRUE(atlasFrameNames(root_).count(name)) << name << " in highscore.plist";
    }
    EXPECT_FALSE(files_->fullPathForFilename("highscore.png").empty());
    for (int page = 1; page <= 2; ++page) {
        char name[32];
        std::snprintf(name, sizeof name, "pic_shuoming_%d.png", page);
        EXPECT_FALSE(files_->fullPathForFilename(name).empty()) << name;
    }
}

TEST_F(AssetPackage, PicturesThatLayoutsMeasureHaveTheirSizes) {
    // With `exact` the picture must have this very size; otherwise the numbers are lower bounds
    // and a larger picture passes.
    const struct {
        const char* name;
        unsigned width, height;
        bool exact;
    } cases[] = {
        {"pic_number_0.png", 12 * 42, 58, true},  // ".", "/", "0"-"9" in 42 x 58 cells
        {"btn_cell_song_normal.png", 298, 149, false},
        {"btn_cell_song_pressed.png", 298, 149, false},
        {"bg_course_ipad.png", 46, 62, false},
        {"tips0_bg_iphone@2x.png", 55, 50, false},
    };
    for (const auto& c : cases) {
        const std::string path = files_->fullPathForFilename(c.name);
        ASSERT_FALSE(path.empty()) << c.name;
        unsigned w = 0, h = 0;
        ASSERT_TRUE(pngSize(path, &w, &h)) << c.name << " is not a PNG";
        // The digit strip is cut into fixed cells, so 12 cells of 42 need exactly 504 pixels;
        // another width would put the cell borders in the wrong place.
        if (c.exact) {
            EXPECT_EQ(w, c.width) << c.name;
            EXPECT_EQ(h, c.height) << c.name;
        } else {
            EXPECT_GE(w, c.width) << c.name;
            EXPECT_GE(h, c.height) << c.name;
        }
    }
}

}  // namespace
