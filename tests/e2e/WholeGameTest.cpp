// Whole games as a player sees and hears them: every shipped song played
// through in classic mode, by touch and by piano; speed games until the
// board wins; the result line; replay through the result layer's button;
// tiny songs.

#include <gtest/gtest.h>

#include <cstdio>

#include "GameTestSupport.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/MenuItemToggle.h"
#include "game/GameAutoplayer.h"
#include "game/GameLauncher.h"
#include "midi/MidiFile.h"
#include "piano/BlePianoConnectorImpHeadless.h"
#include "result/ScoreLayer.h"
#include "songs/SongCatalogue.h"

namespace {

using engine::Vec2;

// The melody straight from the MIDI library, as the samples the game must play.
std::vector<std::string> samplesOf(int song) {
    // Reads the file without the game's own loading code, so the two can be compared. Tracks are
    // walked one after another and not merged by time, so the result is in playing order when the
    // melody lies in a single track.
    std::vector<std::string> out;
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(SongCatalogue::midiFileName(song));
    MidiFile* file = MidiFile_load(path.c_str());
    for (MidiFileTrack* t = MidiFile_getFirstTrack(file); t; t = MidiFileTrack_getNextTrack(t))
        for (MidiFileEvent* e = MidiFileTrack_getFirstEvent(t); e; e = MidiFileEvent_getNextEventInTrack(e))
            if (MidiFileEvent_isNoteStartEvent(e))
                out.push_back("piano_" + std::to_string(MidiFileNoteStartEvent_getNote(e)) + ".mp3");
    MidiFile_free(file);
    return out;
}

class WholeGameTest : public gametest::GameTest {
protected:
    // The autoplayer is stopped before the base class takes down what it plays on.
    void TearDown() override {
        GameLauncher::stopAutoplay();
        GameTest::TearDown();
    }
    // Runs frames until the result layer shows, at most `limit` seconds of game time.
    bool runToResult(double limit) {
        // Counts 60 frames to a second and stops at the first frame that ends the game. The answer
        // comes from isOver(), not from the counter, so a game that ends on the very last frame
        // still counts.
        for (int i = 0; i < static_cast<int>(limit * 60) && !GameLauncher::isOver(); ++i) frames(1);
        return GameLauncher::isOver();
    }
};

TEST_F(WholeGameTest, EverySongCanBePlayedThroughByTouchAndByPiano) {
    for (int song = 0; song < SongCatalogue::kSongCount; ++song) {
        SCOPED_TRACE(SongCatalogue::midiFileName(song));
        // Odd songs go by piano and even ones by touch, so both inputs are covered while each song
        // is played once.
        const bool byPiano = song % 2 == 1;
        piano()->connected = byPiano;
        GameLauncher::Options options;
        options.song = song;
        options.autoplay = true;
        options.autoplayByPiano = byPiano;
        // played() is compared with this song alone, so the sounds of the song before have to go
        // first.
        audio()->clear();
        GameScene* game = GameLauncher::start(options);
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(runToResult(600));
        EXPECT_TRUE(game->isCompleted());
        EXPECT_EQ(played(), samplesOf(song));
        // The list of calls is not cleared between songs, so a vibration in an earlier song would
        // show up here too.
        EXPECT_EQ(host.calls.size(), 0u) << "no vibration in a perfect game";
        char key[128];
        std::snprintf(key, sizeof key, "%s_0", SongCatalogue::midiFileName(song));
        // The stored record is a whole number of seconds while the clock has fractions, hence a
        // tolerance of one second.
        EXPECT_NEAR(engine::SettingsStore::getInstance()->getInt(key), game->getElapsed(), 1.0)
            << "the record is the time the clock showed";
        GameLauncher::stopAutoplay();
        // The reset comes after the last use of `game`, which belongs to the scene being dropped,
        // and lets the next song start afresh.
        engine::Director::getInstance()->reset();
    }
}

TEST_F(WholeGameTest, AClassicGameEndsWithTheTimeAndTheRecordOnTheResultLine) {
    GameLauncher::Options options;
    options.song = 1;
    GameScene* game = GameLauncher::start(options);
    frames(1);
    // A steady player: one note every half second.
    GameAutoplayer player(GameAutoplayer::Input::Touch, 0.5);
    player.start();
    ASSERT_TRUE(runToResult(600));
    const int seconds = static_cast<int>(game->getElapsed());
    char expected[64];
    // 75 seconds would read "1/15" for the time and "1:15" for the best. Both come from the same
    // value because this game sets the record itself.
    std::snprintf(expected, sizeof expected, "经典模式 %d/%02d 最佳: %d:%02d", seconds / 60, seconds % 60, seconds / 60,
                  seconds % 60);
    EXPECT_EQ(GameLauncher::resultText(), expected);
    // The clock starts with the first note, so N notes have N - 1 gaps: 21 notes at half a second
    // take 10 seconds, not 10.5.
    EXPECT_NEAR(game->getElapsed(), 0.5 * (static_cast<double>(game->getNotes().size()) - 1), 0.1);
    EXPECT_TRUE(game->getScoreLayer()->isNewRecord());
}

TEST_F(WholeGameTest, ASpeedGameGoesOnUntilTheBoardOutrunsThePlayer) {
    GameLauncher::Options options;
    options.song = 0;
    options.mode = GameScene::kModeSpeed;
    options.autoplay = true;
    GameScene* game = GameLauncher::start(options);
    seconds(90);
    ASSERT_FALSE(GameLauncher::isOver());
    const std::size_t notes = game->getNotes().size();
    // A note is worth 100 points, so the score divided by 100 is the number of notes played; more
    // than the song holds means it has wrapped.
    ASSERT_GT(static_cast<std::size_t>(game->getScore() / 100), notes) << "the melody has started over";
    // The melody wraps: what sounded is the song again and again.
    const std::vector<std::string> song = samplesOf(0);
    const std::vector<std::string> heard = played();
    // With a song of 3 samples, the sound at index 3 must be sample 0 again and the one at index 4
    // sample 1.
    for (std::size_t i = 0; i < heard.size(); ++i) ASSERT_EQ(heard[i], song[i % song.size()]) << i;
    EXPECT_EQ(static_cast<int>(heard.size()) * 100, game->getScore());

    // The player stops; a row passes the bottom line.
    GameLauncher::stopAutoplay();
    ASSERT_TRUE(runToResult(10));
    const std::string line = GameLauncher::resultText();
    // Only the start is compared, since the best score follows on the same line.
    EXPECT_EQ(line.rfind("极速模式 " + GameScene::formatScore(game->getScore()), 0), 0u) << line;
    // Speed records have the suffix "_2" and hold points, where classic ones have "_0" and hold
    // seconds.
    EXPECT_EQ(engine::SettingsStore::getInstance()->getInt("001_little_star.mid_2"), game->getScore());
    EXPECT_TRUE(host.calls.empty()) << "passing the line is silent";
}

TEST_F(WholeGameTest, ThePianoPlaysASpeedGame) {
    piano()->connected = true;
    GameLauncher::Options options;
    options.song = 22;
    options.mode = GameScene::kModeSpeed;
    options.autoplay = true;
    options.autoplayByPiano = true;
    GameScene* game = GameLauncher::start(options);
    seconds(30);
    EXPECT_FALSE(GameLauncher::isOver());
    // At 100 points a note this asks for more than 30 notes in 30 seconds, so the player has to
    // keep up over one note a second.
    EXPECT_GT(game->getScore(), 3000);
    // The last command sent to the piano lights a key, so the player is still being shown what to
    // press.
    EXPECT_EQ(pianoCalls().back().rfind("writeLightOn ", 0), 0u);
}

TEST_F(WholeGameTest, TheReplayButtonStartsTheSameGameAgain) {
    GameLauncher::Options options;
    options.song = 2;
    options.inReview = true;
    GameScene* first = GameLauncher::start(options);
    frames(1);
    // The right tile gets the game going; the decoy tapped after it is the mistake that ends the
    // game within the two seconds allowed.
    tapTile(lowestTarget());
    frames(2);
    tapTile(lowestDecoy());
    ASSERT_TRUE(runToResult(2));
    ScoreLayer* result = first->getScoreLayer();
    engine::MenuItemToggle* replay = result->getReplayToggle();
    // A node's position is given in its parent's space, so the parent does the conversion to the
    // world point to tap.
    tapWorld(replay->getParent()->convertToWorldSpace(replay->getPosition()));
    frames(1);
    GameScene* second = GameAutoplayer::runningGame();
    ASSERT_NE(second, nullptr);
    // The two pointers are compared but `first` is no longer dereferenced, as its scene may be
    // gone once the replay has started.
    EXPECT_NE(second, first);
    EXPECT_EQ(second->getSongIndex(), 2);
    EXPECT_EQ(second->getMode(), GameScene::kModeClassic);
    EXPECT_TRUE(second->isInReview());
    EXPECT_EQ(second->getGameState(), GameScene::kReady);
}

TEST_F(WholeGameTest, AOneNoteSongAndAThreeNoteSongPlayInBothModes) {
    struct Case {
        std::vector<gametest::FixtureNote> notes;
        int mode;
    };
    const Case cases[] = {
        {{{67}}, GameScene::kModeClassic},
        {{{67}}, GameScene::kModeSpeed},
        {{{60}, {64}, {67}}, GameScene::kModeClassic},
        {{{60}, {64}, {67}}, GameScene::kModeSpeed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.notes.size()) + " notes, mode " + std::to_string(c.mode));
        // Song slot 9 is rewritten before each start, because the game reads its notes from the
        // song it is started with.
        writeFixtureSong(9, c.notes);
        GameLauncher::Options options;
        options.song = 9;
        options.mode = c.mode;
        options.autoplay = true;
        audio()->clear();
        GameScene* game = GameLauncher::start(options);
        // Classic mode ends after the last note, so its length can be checked; speed mode starts
        // the melody over and has to be cut off by time.
        if (c.mode == GameScene::kModeClassic) {
            ASSERT_TRUE(runToResult(30));
            EXPECT_TRUE(game->isCompleted());
            EXPECT_EQ(played().size(), c.notes.size());
        } else {
            seconds(20);
            ASSERT_FALSE(GameLauncher::isOver());
            const std::vector<std::string> heard = played();
            // More than 10 sounds from at most 3 notes prove that the melody wrapped several
            // times. In the three-note song, index 4 gives 4 % 3 = 1, so key 64 must sound.
            ASSERT_GT(heard.size(), 10u);
            for (std::size_t i = 0; i < heard.size(); ++i)
                EXPECT_EQ(heard[i], "piano_" + std::to_string(c.notes[i % c.notes.size()].note) + ".mp3");
            // The marker and the lit key stay on the strip.
            EXPECT_NE(game->getLitKey(), nullptr);
        }
        GameLauncher::stopAutoplay();
        engine::Director::getInstance()->reset();
    }
}

}  // namespace
