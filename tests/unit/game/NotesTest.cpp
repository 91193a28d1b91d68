// The melody of a song: note records, the white-key rule and loadMusic, on
// the 39 shipped songs and on small fixture files.

#include <gtest/gtest.h>

#include "GameTestSupport.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/SoundSprite.h"
#include "game/isKeyWhite.h"
#include "midi/MidiFile.h"
#include "songs/SongCatalogue.h"
#include "ui/TipsLayer.h"

namespace {

using gametest::FixtureNote;

// Turns the record list into plain pitches, so that a whole melody can be compared in one
// assertion. The order is that of getNotes(), with no sorting by pitch or tick, and the tests
// below rely on that to check the order in which notes were loaded.
std::vector<int> notesOf(const GameScene* game) {
    std::vector<int> out;
    for (SoundSprite* record : game->getNotes()) out.push_back(record->getNote());
    return out;
}

TEST(SoundSpriteTest, KeepsWhatItIsGiven) {
    SoundSprite* record = SoundSprite::create();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->getTick(), 0);
    record->setTick(1920);
    record->setChannel(9);
    record->setNote(61);
    record->setVelocity(96);
    EXPECT_EQ(record->getTick(), 1920);
    EXPECT_EQ(record->getChannel(), 9);
    EXPECT_EQ(record->getNote(), 61);
    EXPECT_EQ(record->getVelocity(), 96);
    EXPECT_EQ(record->getParent(), nullptr);
    // Nothing here retains the record or gives it a parent, so the drain has to stay behind the
    // last use of the pointer.
    engine::AutoreleasePool::getInstance()->drain();
}

TEST(IsKeyWhiteTest, BlackKeysAreTheFiveSharps) {
    const bool expected[12] = {true, false, true, false, true, true, false, true, false, true, false, true};
    for (int pc = 0; pc < 12; ++pc) EXPECT_EQ(isKeyWhite(pc), expected[pc]) << "pitch class " << pc;
    // Values outside 0 to 11 wrap in both directions: 12 is C again, and -1 is the B below, which
    // is white. The negative case matters because -1 % 12 is -1 in C++, not 11.
    EXPECT_TRUE(isKeyWhite(12));
    EXPECT_TRUE(isKeyWhite(-1));
}

class LoadMusicTest : public gametest::GameTest {};

TEST_F(LoadMusicTest, EveryShippedSongGivesAMelodyThatFitsTheStrip) {
    for (int song = 0; song < SongCatalogue::kSongCount; ++song) {
        SCOPED_TRACE(SongCatalogue::midiFileName(song));
        // Dropping the previous song's log lines makes the tempo check below depend on this song
        // alone.
        logs.clear();
        GameScene* scene = startGame(GameScene::kModeClassic, song);
        ASSERT_NE(scene, nullptr);
        const std::vector<int> notes = notesOf(scene);
        ASSERT_GE(notes.size(), 16u);
        EXPECT_EQ(GameScene::lastNoteIndex, static_cast<int>(notes.size()) - 1);
        const int low = *std::min_element(notes.begin(), notes.end());
        const int high = *std::max_element(notes.begin(), notes.end());
        // Integer division rounds down to a multiple of 12, the C at or below the lowest note: 55
        // / 12 is 4, and 4 * 12 is 48.
        EXPECT_EQ(scene->getMinNote(), low / 12 * 12);
        EXPECT_EQ(scene->getMaxNote(), high + 11);
        // The strip has 24 keys counted from that C, so with a lowest C of 48 the highest pitch
        // that still has its own key is 71.
        EXPECT_LT(high - scene->getMinNote(), 24) << "a note beyond the strip";
        EXPECT_TRUE(logs.containsPart("Tempo tick=0,tempo="));
        EXPECT_TRUE(scene->isPlayable());
        engine::Director::getInstance()->reset();
    }
}

TEST_F(LoadMusicTest, LittleStarStartsWithItsTune) {
    GameScene* scene = startGame(GameScene::kModeClassic, 0);
    const std::vector<int> notes = notesOf(scene);
    ASSERT_GE(notes.size(), 7u);
    // Repeated pitches stay separate records: the two opening 60s are two notes to play, not one
    // long one.
    EXPECT_EQ(std::vector<int>(notes.begin(), notes.begin() + 7), (std::vector<int>{60, 60, 67, 67, 69, 69, 67}));
    EXPECT_EQ(scene->getNotes()[0]->getChannel(), 0);
    EXPECT_EQ(scene->getNotes()[0]->getTick(), 0);
    // The second 60 has to start later than the first, which shows that the ticks are kept and not
    // left at their default of 0.
    EXPECT_GT(scene->getNotes()[1]->getTick(), 0);
}

TEST_F(LoadMusicTest, RangeIsTheCBelowTheLowestNoteToTheHighestPlusEleven) {
    struct Case {
        std::vector<int> notes;
        int minNote, maxNote;
    };
    // Case one: 55 rounds down to 48, and 79 + 11 is 90. Case two: 60 is a C already and stays,
    // and 72 + 11 is 83 although 72 is not the last note. Case three: a single note sets both
    // ends, 71 giving 60 and 82.
    const Case cases[] = {
        {{55, 67, 79}, 48, 90},
        {{60, 72, 64}, 60, 83},
        {{71}, 60, 82},
    };
    for (const Case& c : cases) {
        std::vector<FixtureNote> song;
        for (int n : c.notes) song.push_back({n});
        writeFixtureSong(5, song);
        GameScene* scene = startGame(GameScene::kModeClassic, 5);
        // The notes come back in song order even when they rise and fall, so finding the range
        // must not sort the list.
        EXPECT_EQ(notesOf(scene), c.notes);
        EXPECT_EQ(scene->getMinNote(), c.minNote);
        EXPECT_EQ(scene->getMaxNote(), c.maxNote);
        engine::Director::getInstance()->reset();
    }
}

TEST_F(LoadMusicTest, ChordsTracksAndSilentNoteOns) {
    MidiFile* file = MidiFile_new(1, 0, 480);
    MidiFileTrack* first = MidiFile_createTrack(file);
    MidiFileTrack* second = MidiFile_createTrack(file);
    // The second track's notes come earlier in time but later in the list.
    MidiFileTrack_createNoteStartAndEndEvents(second, 0, 100, 1, 50, 80, 0);
    // Three notes with the same start and end form a chord. Each one becomes a record of its own,
    // in the order the events were created.
    MidiFileTrack_createNoteStartAndEndEvents(first, 960, 1000, 0, 60, 90, 0);
    MidiFileTrack_createNoteStartAndEndEvents(first, 960, 1000, 0, 64, 90, 0);
    MidiFileTrack_createNoteStartAndEndEvents(first, 960, 1000, 0, 67, 90, 0);
    MidiFileTrack_createNoteOnEvent(first, 1200, 0, 72, 0);  // a note end, not a start
    MidiFileTrack_createNoteStartAndEndEvents(first, 1440, 1500, 9, 38, 100, 0);  // percussion counts too
    saveFixtureFile(7, file);

    GameScene* scene = startGame(GameScene::kModeClassic, 7);
    // The list goes track by track: the chord at tick 960, then 38, then the second track's 50,
    // although that starts at tick 0. The note-on 72 with velocity 0 leaves no record.
    EXPECT_EQ(notesOf(scene), (std::vector<int>{60, 64, 67, 38, 50}));
    ASSERT_EQ(scene->getNotes().size(), 5u);
    EXPECT_EQ(scene->getNotes()[3]->getChannel(), 9);
    EXPECT_EQ(scene->getNotes()[4]->getVelocity(), 80);
    // The percussion note also sets the range: 38 / 12 * 12 is 36, while without it the lowest
    // note would be 50 and the result 48.
    EXPECT_EQ(scene->getMinNote(), 36);
}

// A song without any note start, and a file that is not a MIDI file at all,
// are not played: the player is told, and the scene can be closed.
TEST_F(LoadMusicTest, ASongWithNothingToPlayShowsATipAndCloses) {
    // A well-formed file whose one track holds a tempo event and nothing else, so it can be read
    // but yields no notes.
    MidiFile* empty = MidiFile_new(0, 0, 480);
    MidiFileTrack_createTempoEvent(MidiFile_createTrack(empty), 0, 100.f);
    saveFixtureFile(3, empty);
    // The data breaks off inside the header: "MThd" should be followed by a four-byte length, and
    // only two of those bytes are there.
    writeFixtureBytes(4, {'M', 'T', 'h', 'd', 0, 0});

    for (int song : {3, 4}) {
        SCOPED_TRACE(song);
        GameScene* scene = startGame(GameScene::kModeClassic, song);
        ASSERT_NE(scene, nullptr);
        EXPECT_FALSE(scene->isPlayable());
        // The index of the last note is the note count minus one, so an empty melody gives -1.
        EXPECT_EQ(GameScene::lastNoteIndex, -1);
        EXPECT_EQ(scene->getBricks().size(), 0u);
        if (song == 3) {
            // With no note to narrow it, the range is left inverted: the minimum is 996, a
            // multiple of 12, and the maximum is 0 + 11. Only the readable file is held to these
            // values.
            EXPECT_EQ(scene->getMinNote(), 996);
            EXPECT_EQ(scene->getMaxNote(), 11);
        }
        auto* tips = dynamic_cast<TipsLayer*>(scene->getChildByTag(GameScene::kTagSongTips));
        ASSERT_NE(tips, nullptr);
        // Touches and keys do nothing and break nothing.
        tapWorld(engine::Vec2(384, 300));
        pianoKey(1);
        frames(3);
        EXPECT_TRUE(played().empty());
        EXPECT_EQ(scene->getScoreLayer(), nullptr);
        // The dialog's one button, in the middle of its bottom band.
        const TipsLayer::Metrics& m = tips->getMetrics();
        // The point is half the panel's width across and half the button band's height up, in the
        // panel's own space. It is converted because tapWorld takes world coordinates, and it
        // follows the metrics if the dialog's size changes.
        tapWorld(tips->getPanel()->convertToWorldSpace(engine::Vec2(m.panelWidth * 0.5f, m.buttonBandHeight * 0.5f)));
        frames(1);
        // Either result counts as closed: the director has ended, or a different scene is running.
        // The next test pins down the case with a scene underneath.
        EXPECT_TRUE(engine::Director::getInstance()->isEnded() ||
                    engine::Director::getInstance()->getRunningScene() != scene->getScene());
        engine::Director::getInstance()->reset();
    }
}

// Pushed over another scene (the home list), the unplayable song's dialog
// takes the player back to that scene, which reacts to touches again.
TEST_F(LoadMusicTest, ClosingTheTipOfAnUnplayableSongReturnsToTheSceneBelow) {
    writeFixtureBytes(4, {'M', 'T', 'h', 'd', 0, 0});
    engine::Scene* home = engine::Scene::create();
    engine::Layer* homeLayer = engine::Layer::create();
    home->addChild(homeLayer);
    // Counts the touches that get through to the home layer. The listener captures it by
    // reference, so it must outlive the taps below.
    int homeTouches = 0;
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [&homeTouches](engine::Touch*, engine::Event*) {
        ++homeTouches;
        return true;
    };
    homeLayer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, homeLayer);
    engine::Director::getInstance()->runWithScene(home);
    frames(1);
    // The game is pushed, not run in place of the home scene, so home stays on the stack to be
    // returned to. The frame after it lets the change happen before game() is asked for the new
    // scene.
    engine::Director::getInstance()->pushScene(GameScene::createScene(GameScene::kModeClassic, 4, false));
    frames(1);
    GameScene* scene = game();
    ASSERT_NE(scene, nullptr);
    auto* tips = dynamic_cast<TipsLayer*>(scene->getChildByTag(GameScene::kTagSongTips));
    ASSERT_NE(tips, nullptr);
    tapWorld(engine::Vec2(384, 300));
    frames(1);
    EXPECT_EQ(homeTouches, 0) << "the dialog is modal";

    const TipsLayer::Metrics& m = tips->getMetrics();
    tapWorld(tips->getPanel()->convertToWorldSpace(engine::Vec2(m.panelWidth * 0.5f, m.buttonBandHeight * 0.5f)));
    frames(2);
    EXPECT_FALSE(engine::Director::getInstance()->isEnded());
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), home);
    // The same point as the earlier tap, so the one touch counted now shows that the dialog, not
    // the position, held back the first.
    tapWorld(engine::Vec2(384, 300));
    frames(1);
    EXPECT_EQ(homeTouches, 1);
    EXPECT_TRUE(played().empty());
}

// A song no player could finish (and whose records would cost a loader
// without bound) is refused with the unplayable-song tip.
TEST_F(LoadMusicTest, ASongOfMoreThanTwentyThousandNotesIsUnplayable) {
    // Both sides of the limit: exactly 20000 notes still play, and one more is refused.
    for (const std::size_t count : {std::size_t{20000}, std::size_t{20001}}) {
        SCOPED_TRACE(count);
        writeFixtureSong(6, std::vector<FixtureNote>(count, FixtureNote{60, 10}));
        logs.clear();
        GameScene* scene = startGame(GameScene::kModeClassic, 6);
        ASSERT_NE(scene, nullptr);
        const bool playable = count <= 20000;
        EXPECT_EQ(scene->isPlayable(), playable);
        // A refused song keeps no records at all; it is not cut down to the first 20000.
        EXPECT_EQ(scene->getNotes().size(), playable ? count : 0u);
        EXPECT_EQ(scene->getChildByTag(GameScene::kTagSongTips) != nullptr, !playable);
        EXPECT_EQ(logs.containsPart("has more than 20000 notes"), !playable);
        engine::Director::getInstance()->reset();
    }
}

TEST_F(LoadMusicTest, AMissingSongNumberIsNotPlayedEither) {
    // The 39 songs are numbered from 0 to 38, so 39 is the first number past the end.
    GameScene* scene = startGame(GameScene::kModeSpeed, 39);
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(scene->isPlayable());
    EXPECT_NE(scene->getChildByTag(GameScene::kTagSongTips), nullptr);
    // The dialog is modal: the board under it gets nothing.
    tapWorld(engine::Vec2(384, 300));
    pianoKey(5);
    frames(2);
    // The game is in speed mode and must still be waiting: neither the tap nor the key may start a
    // song that was not loaded.
    EXPECT_EQ(scene->getGameState(), GameScene::kReady);
    EXPECT_TRUE(played().empty());
}

}  // namespace
