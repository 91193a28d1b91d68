// importSong end to end on files built here: the melody file it writes, the
// library's index, titles, repeated imports, and refusals that leave the
// library as it was.

#include "songs/SongImporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "SongFixtures.h"
#include "midi/MidiFile.h"
#include "songs/SongCatalogue.h"
#include "songs/SongLibrary.h"
#include "songs/SongTitle.h"

namespace fs = std::filesystem;

namespace {

using namespace song_fixtures;

// A two-track song: a conductor (title, tempo 100, 3/4 at tick 0, 6/8 later)
// and a melody of `notes` notes.
std::string song(const std::string& name, const std::string& title, int notes = 12) {
    // newFile has already put the tempo and a 4/4 signature at tick 0 on track 0, so what is added
    // below joins those events instead of replacing them.
    MidiFile* file = newFile(1, 480, 100.f);
    MidiFileTrack* conductor = MidiFile_getTrackByNumber(file, 0, 0);
    MidiFileTrack_createTimeSignatureEvent(conductor, 0, 3, 4);
    // A 3/4 bar at 480 ticks per quarter is 1440 ticks, so 6/8 starts with the fifth bar, at tick
    // 5760.
    MidiFileTrack_createTimeSignatureEvent(conductor, 4 * 1440, 6, 8);
    // Meta event 3 is the track name. An empty title writes no event at all, not a blank one.
    if (!title.empty()) addMeta(conductor, 0, 3, title);
    std::vector<int> pitches;
    // Steps of 7 wrapped at 24 keep the pitches within 60 to 83. The default 12 notes run 60, 67,
    // 74, 81, 64 and so on, and peak at i = 10: 70 % 24 = 22, so 82.
    for (int i = 0; i < notes; ++i) pitches.push_back(60 + (i * 7) % 24);
    // Without a length each note lasts a whole step, so it ends on the very tick where the next
    // one starts. The track name "Flute" must not turn up as the song's title.
    addNotes(addTrack(file, "Flute"), 0, line(0, 480, pitches));
    return save(file, name);
}

// Gives each test a library of its own in a directory named after the test, and options that point
// to it. Paths are made as dir_ + name, so dir_ has to end with a separator.
class SongImporterTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = freshDirectory(::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The directory is emptied first, so the library finds no index from an earlier run and
        // the first import gets number 39.
        library_ = std::make_unique<SongLibrary>(dir_);
        // The options hold a plain pointer. Tests that copy options_ to change the track therefore
        // still import into this same library, and library_ has to outlive each import.
        options_.library = library_.get();
    }
    std::string dir_;
    std::unique_ptr<SongLibrary> library_;
    SongImportOptions options_;
};

// Imports one song, then checks three things in turn: the returned result, the written file as the
// MIDI library reads it back, and the index as a second SongLibrary loads it.
TEST_F(SongImporterTest, TheMelodyIsWrittenAsAFormatZeroFileWithItsTimingAndIndexedLast) {
    const std::string source = song("ode.mid", "Ode to Joy");
    const SongImportResult r = importSong(source, options_);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.songNumber, 39);
    EXPECT_FALSE(r.replaced);
    EXPECT_EQ(r.song.title, "Ode to Joy");
    EXPECT_EQ(r.song.source, "ode.mid");
    EXPECT_EQ(r.song.md5.size(), 32u);
    // The stored file is named by the digest and not by the source, so two songs that are both
    // called "ode.mid" would not collide.
    EXPECT_EQ(r.song.file, r.song.md5 + ".mid");
    // Tracks count from 0 with the conductor included, so the flute part is track 1.
    EXPECT_EQ(r.song.track, 1);
    EXPECT_EQ(r.song.notes, 12);
    EXPECT_EQ(r.song.lowest, 60);
    // The highest of the twelve pitches is 60 + (10 * 7) % 24 = 82; the formula's 83 is not
    // reached with so few notes.
    EXPECT_EQ(r.song.highest, 82);
    EXPECT_EQ(filesIn(dir_), (std::set<std::string>{r.song.file, "library.json"})) << "no temporary file is left";

    MidiFile* out = MidiFile_load((dir_ + r.song.file).c_str());
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(MidiFile_getFileFormat(out), 0);
    EXPECT_EQ(MidiFile_getResolution(out), 480);
    // Format 0 holds a single track, so the tempo, signatures, title and notes from two source
    // tracks have to be merged into it.
    ASSERT_EQ(MidiFile_getNumberOfTracks(out), 1);
    int starts = 0;
    std::vector<int> signatures;
    std::string name;
    float tempo = 0.f;
    int sounding = 0, most = 0;
    for (MidiFileEvent* e = MidiFile_getFirstEvent(out); e; e = MidiFileEvent_getNextEventInFile(e)) {
        // The comma keeps both updates under the one condition. Neighbouring notes touch, the
        // first ending at tick 480 where the second starts, so the end has to come before the
        // start in the file or `most` would reach 2.
        if (MidiFileEvent_isNoteStartEvent(e)) ++starts, most = std::max(most, ++sounding);
        if (MidiFileEvent_isNoteEndEvent(e)) --sounding;
        if (MidiFileEvent_isTempoEvent(e)) tempo = MidiFileTempoEvent_getTempo(e);
        // Each signature adds two numbers, its tick and its numerator, so the list can be compared
        // as a whole later.
        if (MidiFileEvent_isTimeSignatureEvent(e)) {
            signatures.push_back(MidiFileEvent_getTick(e));
            signatures.push_back(MidiFileTimeSignatureEvent_getNumerator(e));
        }
        // The last track name met wins, so a "Flute" written after the title would make the check
        // on the name fail.
        if (MidiFileEvent_getType(e) == MidiFileEventType_Meta && MidiFileMetaEvent_getNumber(e) == 3)
            name = reinterpret_cast<const char*>(MidiFileMetaEvent_getData(e));
    }
    // All that the checks below need has been copied out by now; the event pointers and their data
    // are not to be used after this.
    MidiFile_free(out);
    EXPECT_EQ(starts, 12);
    EXPECT_EQ(most, 1) << "one note sounds at a time";
    EXPECT_NEAR(tempo, 100.f, 0.01f);
    EXPECT_EQ(signatures, (std::vector<int>{0, 4, 0, 3, 5760, 6})) << "the conductor's 4/4, then 3/4 and 6/8";
    EXPECT_EQ(name, "Ode to Joy");

    // The index, read afresh, names the song.
    SongLibrary again(dir_);
    ASSERT_EQ(again.songs().size(), 1u);
    EXPECT_EQ(again.songs()[0].title, "Ode to Joy");
    EXPECT_EQ(again.songs()[0].md5, r.song.md5);
    EXPECT_EQ(again.songs()[0].track, 1);
    EXPECT_EQ(again.songs()[0].notes, 12);
}

// Two songs go in, then the first one's bytes again from a copy. The entry must keep its place and
// number while its source name changes, and removing it must take its file along.
TEST_F(SongImporterTest, TheSameBytesAgainReplaceTheirEntryInItsPlace) {
    const std::string first = song("a.mid", "First");
    const std::string second = song("b.mid", "Second", 10);
    ASSERT_EQ(importSong(first, options_).songNumber, 39);
    ASSERT_EQ(importSong(second, options_).songNumber, 40);
    // The same bytes under another name, with the melody picked by hand.
    fs::copy_file(first, dir_ + "../a-copy.mid", fs::copy_options::overwrite_existing);
    // Track 1 is also what the automatic choice finds in these songs, so picking it by hand must
    // still lead to the same entry.
    SongImportOptions byHand = options_;
    byHand.track = 1;
    // The copy lies beside the library directory, not in it, so it does not count among the files
    // checked below.
    const SongImportResult again = importSong(dir_ + "../a-copy.mid", byHand);
    ASSERT_TRUE(again.ok()) << again.error;
    EXPECT_TRUE(again.replaced);
    EXPECT_EQ(again.songNumber, 39);
    ASSERT_EQ(library_->songs().size(), 2u);
    EXPECT_EQ(library_->songs()[0].source, "a-copy.mid");
    EXPECT_EQ(library_->songs()[1].title, "Second");
    // Two melodies and library.json: the repeated import has left no second melody file behind.
    EXPECT_EQ(filesIn(dir_).size(), 3u);

    std::string error;
    ASSERT_TRUE(library_->remove(0, error)) << error;
    EXPECT_EQ(library_->songs().size(), 1u);
    // Entry 0 is now "Second", which moved up when "First" was removed. Only its melody and the
    // index may remain.
    EXPECT_EQ(filesIn(dir_), (std::set<std::string>{library_->songs()[0].file, "library.json"}));
    // One entry is left, so index 1 is past the end and is refused.
    EXPECT_FALSE(library_->remove(1, error));
}

TEST_F(SongImporterTest, RefusedFilesSayWhyAndLeaveTheLibraryAsItWas) {
    // As many notes as the game plays: imported.
    ASSERT_TRUE(importSong(song("good.mid", "Good", SongCatalogue::kMaxSongNotes), options_).ok());
    // The snapshot is taken with one song in the library, so a refusal that emptied or rewrote the
    // index would show.
    const std::set<std::string> before = filesIn(dir_);
    const std::string index = readBytes(dir_ + "library.json");

    MidiFile* drums = newFile();
    std::vector<Note> beat;
    for (int i = 0; i < 32; ++i) beat.push_back({i * 240, 120, 38});
    // Channels count from 0 here, so 9 is what the message calls channel 10. With 32 notes, far
    // above the minimum of 8, only the channel can be the reason for the refusal.
    addNotes(addTrack(drums), 9, beat);
    // The files are written while this table is built, before the loop starts. The raw byte
    // strings carry explicit lengths, 16 and 14, because they contain zero bytes that would
    // otherwise end them early. The second is a bare header that announces one track and then
    // stops.
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {save(drums, "drums.mid"), "has no playable melody: only drums (channel 10), no melody"},
        {song("short.mid", "Short", 5), "has no playable melody: only 5 melody notes (at least 8 are needed)"},
        {song("long.mid", "Long", SongCatalogue::kMaxSongNotes + 1),
         "has too long a melody: 20001 notes (at most 20000 can be played)"},
        {saveBytes(std::string("RIFF\x10\0\0\0WAVEfmt ", 16), "sound.mid"), "is not a Standard MIDI File"},
        {saveBytes(std::string("MThd\0\0\0\x06\0\x01\0\x01\x01\xe0", 14), "tracks-missing.mid"),
         "has no playable melody: no notes"},
        {saveBytes("", "empty.mid"), "is empty"},
        {dir_ + "missing.mid", "cannot be read: no such file"},
        {dir_, "is not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const SongImportResult r = importSong(c.path, options_);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.error, c.error);
        EXPECT_EQ(r.songNumber, -1);
    }
    // Names, index bytes and the list in memory are compared separately, since a failed import
    // could disturb one and leave the others alone.
    EXPECT_EQ(filesIn(dir_), before);
    EXPECT_EQ(readBytes(dir_ + "library.json"), index);
    EXPECT_EQ(library_->songs().size(), 1u);
}

// In format 2 each track is a pattern with its own timing, so the tempo has to come from the
// chosen track alone.
TEST_F(SongImporterTest, AFormatTwoTrackKeepsItsOwnTempoAndAnRmidWrapperIsRead) {
    MidiFile* file = formatTwoPatterns();
    const std::string path = save(file, "patterns.mid");
    SongImportOptions firstTrack = options_;
    firstTrack.track = 0;
    const SongImportResult r = importSong(path, firstTrack);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.song.title, "patterns") << "no name in the file: its own name without the extension";
    MidiFile* out = MidiFile_load((dir_ + r.song.file).c_str());
    ASSERT_NE(out, nullptr);
    std::vector<float> tempos;
    for (MidiFileEvent* e = MidiFile_getFirstEvent(out); e; e = MidiFileEvent_getNextEventInFile(e))
        if (MidiFileEvent_isTempoEvent(e)) tempos.push_back(MidiFileTempoEvent_getTempo(e));
    MidiFile_free(out);
    // The other pattern has its 140 at tick 0 too; a tempo merged in from there would make this 2.
    ASSERT_EQ(tempos.size(), 1u);
    EXPECT_NEAR(tempos[0], 90.f, 0.01f);

    // The same song inside a RIFF "RMID" wrapper.
    const std::string smf = readBytes(song("plain.mid", "Wrapped"));
    // RIFF sizes are little-endian, unlike the big-endian ones inside a MIDI file: 300 is 0x12C
    // and becomes the bytes 2C 01 00 00.
    auto le32 = [](size_t n) {
        return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                           static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 24) & 0xFF)};
    };
    // The outer size counts everything after itself: "RMID", "data" and the inner size field make
    // 12 bytes, then comes the MIDI file.
    const std::string riff = "RIFF" + le32(smf.size() + 12) + "RMID" + "data" + le32(smf.size()) + smf;
    const SongImportResult wrapped = importSong(saveBytes(riff, "wrapped.rmi"), options_);
    ASSERT_TRUE(wrapped.ok()) << wrapped.error;
    EXPECT_EQ(wrapped.song.title, "Wrapped");
    EXPECT_EQ(wrapped.song.notes, 12);
}

TEST(SongTitle, TheFirstTracksNameOrTextOrAKaraokeTagDecodedAsUtf8ThenGbkThenLatin1) {
    // Each row gives the events of track 0, a file name to fall back on and the expected title.
    // Placeholders are passed over: "Tempo Track", "Untitled-2" and "Track 1" all give way to the
    // text "Greensleeves". Of several "@T" tags the first wins, so "Silent Night" beats
    // "Traditional".
    const struct {
        std::vector<std::pair<int, std::string>> metas;  // in track 0, in order
        std::string fileName;
        std::string title;
        std::vector<std::pair<int, std::string>> later = {};  // in track 1
    } cases[] = {
        {{{3, "\xe6\xac\xa2\xe4\xb9\x90\xe9\xa2\x82"}}, "x.mid", "欢乐颂"},           // UTF-8
        {{{3, "\xbb\xb6\xc0\xd6\xcb\xcc"}}, "x.mid", "欢乐颂"},                       // GBK
        {{{1, "Caf\xe9 au lait"}}, "x.mid", "Café au lait"},                          // Latin-1
        {{{2, "(c) 1999"}, {1, "  Line\tone \r\n"}}, "x.mid", "Line one"},           // copyright skipped; tidied
        {{{1, "@KMIDI KARAOKE FILE"}, {1, "@V0100"}, {1, "@TMy Song"}}, "x.kar", "My Song"},
        {{{3, "   "}}, "/music/Für Elise.MID", "Für Elise"},                          // blank: the file name
        {{{3, "Tempo Track"}, {3, "Untitled-2"}, {3, "Track 1"}, {1, "Greensleeves"}}, "x.mid", "Greensleeves"},
        {{{3, "Songbird"}}, "x.mid", "Songbird"},                                     // not "song" and a number
        {{}, "/music/\xb0\xa2.mid", "阿"},                                             // a GBK file name
        {{}, "", "song"},
        // A Latin-1 letter before an ASCII one also pairs up as GBK, but as a
        // rare character: "Sp\xe5r 1" is Swedish, not "Sp錼 1".
        {{{3, "Sp\xe5r 1"}}, "x.mid", "Spår 1"},
        {{{3, "\xd0\xa1\xd0\xc7\xd0\xc7\x81\x40"}}, "x.mid", "小星星丂"},  // mostly common ones: GBK
        // Later tracks' names name their parts, not the song.
        {{}, "/music/coconut_run.mid", "coconut_run", {{3, "Melody 1"}, {3, "Drums"}}},
        {{{3, ""}, {3, "   "}}, "x.mid", "x", {{3, "Sp\xe5r 1"}}},
        // Credits before any title, as notation programs and templates write them.
        {{{1, "By <Name>"}, {2, "Copyright 2010"}, {1, "Generated by a Composer"}}, "/m/train.mid", "train"},
        {{{3, "untitled"}, {1, "(c) 1997 by Someone"}, {1, "Dance"}}, "x.mid", "Dance"},
        {{{3, "untitled"}, {2, "Copyright 1997 by Jo Smith"}, {1, "Jo Smith"}}, "/m/love.mid", "love"},
        {{{1, "Jo Smith"}, {2, "Jo Smith"}, {1, "Jo's Waltz"}}, "x.mid", "Jo's Waltz"},  // notice after the text
        // A remark longer than any title is no title; a long name is cut.
        {{{1, "Template for creating MIDI Files which follow the authoring guide, see its pages"}}, "/m/dance.mid",
         "dance"},
        {{{3, std::string(70, 'x')}}, "x.mid", std::string(SongTitle::kMaxLength, 'x')},
        // A karaoke file keeps its words, "@T" tags too, in a later track.
        {{{3, "Soft Karaoke"}, {1, "@KMIDI KARAOKE FILE"}}, "x.kar", "Silent Night", {{3, "Words"}, {1, "@LENGL"}, {1, "@TSilent Night"}, {1, "@TTraditional"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Made directly and not with newFile, so track 0 holds only the events of the row. They
        // all sit at tick 0, where the order of adding is what counts.
        MidiFile* file = MidiFile_new(1, 0, 480);
        MidiFileTrack* track = MidiFile_createTrack(file);
        for (const auto& [number, text] : c.metas) addMeta(track, 0, number, text);
        MidiFileTrack* next = MidiFile_createTrack(file);
        for (const auto& [number, text] : c.later) addMeta(next, 0, number, text);
        // The paths in the table are only text to take a name from; no such files exist on disk.
        EXPECT_EQ(SongTitle::of(file, c.fileName), c.title);
        MidiFile_free(file);
    }
    std::string longTitle;
    for (int i = 0; i < 100; ++i) longTitle += "\xe9\x9f\xb3";  // 音
    // The sign takes three bytes in UTF-8. A limit counted in bytes would give a third of this
    // size, and could split a character.
    EXPECT_EQ(SongTitle::tidy(longTitle).size(), SongTitle::kMaxLength * 3) << "cut at whole characters";
}

TEST(SongLibraryIndex, ADamagedIndexGivesAnEmptyLibraryAndEntriesThatNameOtherPlacesAreSkipped) {
    const std::string dir = freshDirectory("damaged-index");
    saveBytes("{\"songs\": [", "damaged-index/library.json");
    // The JSON breaks off after the opening bracket; loading has to end with no songs, not with an
    // exception.
    EXPECT_TRUE(SongLibrary(dir).songs().empty());
    saveBytes(R"({"songs":[{"title":"A","md5":"1","file":"../settings.sqlite"},{"title":"B","md5":"2","file":"b.mid"}]})",
              "damaged-index/library.json");
    SongLibrary library(dir);
    // One bad entry must not cost the others. "B" is kept although there is no b.mid in the
    // directory and its entry lacks a track and a note count.
    ASSERT_EQ(library.songs().size(), 1u);
    EXPECT_EQ(library.songs()[0].title, "B");
}

}  // namespace
