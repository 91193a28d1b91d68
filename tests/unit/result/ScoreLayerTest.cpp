// The end-of-game layer, headless, with the real pictures of the application
// package: records kept and not kept, the texts of both modes, the lost-game
// pictures, the buttons by touch and by the piano's notifications.

#include "result/ScoreLayer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "engine/base/AutoreleasePool.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/NotificationCenter.h"
#include "engine/platform/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/GLView.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "home/PCUtils.h"
#include "piano/BlePianoConnector.h"
#include "piano/BlePianoConnectorImpHeadless.h"
#include "result/ScoreLayerDelegate.h"

using engine::Vec2;

namespace {

// Record keys are this name, an underscore and the mode, as in "001_little_star.mid_0".
constexpr const char* kSong = "001_little_star.mid";

// Counts the layer's calls, so that a test can tell a button that acted twice from one that acted
// once. The layer gets a pointer to it, so it has to live as long as the layer may call.
struct Choices : ScoreLayerDelegate {
    int restarts = 0;
    int homes = 0;
    void onRestartButton() override { ++restarts; }
    void onHomeButton() override { ++homes; }
};

// Gives each test a fresh director, a window, the real pictures and an empty settings store. The
// engine's objects are singletons shared by the tests in this process, which is why both SetUp and
// TearDown reset them.
class ScoreLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = engine::Director::getInstance();
        director->reset();
        // The window is as large as the design resolution, so positions in the tests can be
        // written in design units: the centre is 384, 512.
        engine::GLView* view = engine::GLView::createWithFrameSize("test", engine::Size(768.f, 1024.f));
        view->setDesignResolutionSize(768.f, 1024.f, engine::ResolutionPolicy::NO_BORDER);
        director->setOpenGLView(view);

        const char* assets = std::getenv("VIDUV_ASSETS");
        // A fatal failure in SetUp makes googletest skip the test body, so no test runs without
        // its pictures.
        ASSERT_NE(assets, nullptr) << "VIDUV_ASSETS names the application package";
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setResourceRoot(assets);
        // The tests name pictures without a folder, as in "pic_guang.png"; these folders are where
        // such names are looked up.
        files->setSearchPaths({"res/GameScene/character", "res/GameScene/result", "res/GameScene/ui",
                               "res/MainScene", "res/MainScene/help", "Audio", "fonts", "Midi"});

        // A settings store of this test alone.
        storeDir = std::filesystem::path(files->getWritablePath()) /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Records left by an earlier run would turn a "first game" into a later one, so the folder
        // is emptied before the store reads it.
        std::filesystem::remove_all(storeDir);
        std::filesystem::create_directories(storeDir);
        store()->reload(storeDir.string());

        BlePianoConnector::getInstance();
        // The connector also survives from test to test; a test that needs a piano sets this flag
        // before it builds its layer.
        piano()->connected = false;

        scene = engine::Scene::create();
        director->runWithScene(scene);
        // A frame of zero seconds, so that the scene is set up before the test adds a layer to it.
        director->mainLoop(0.0);
    }

    // The director lets go of the scene first, then the observers, sprite frames and autoreleased
    // objects are cleared; the view goes last, when the others are done.
    void TearDown() override {
        director->reset();
        engine::NotificationCenter::getInstance()->reset();
        engine::SpriteFrameCache::destroyInstance();
        engine::AutoreleasePool::getInstance()->drain();
        director->setOpenGLView(nullptr);
    }

    static engine::SettingsStore* store() { return engine::SettingsStore::getInstance(); }
    static BlePianoConnectorImpHeadless* piano() { return BlePianoConnectorImpHeadless::instance(); }

    // The layer, shown over the game scene for a frame (it hears the piano's
    // buttons from the frame after it was built).
    ScoreLayer* show(int mode, int score, bool completed, ScoreLayerDelegate* delegate = nullptr,
                     const char* song = kSong) {
        ScoreLayer* layer = ScoreLayer::createLayer(mode, song, score, completed, delegate);
        EXPECT_NE(layer, nullptr);
        // EXPECT_NE does not stop the function, so a null layer has to be kept from addChild; the
        // caller then gets the null back.
        if (layer != nullptr) scene->addChild(layer, 600);
        // The frame lasts zero seconds, so animations are still at their start when the test goes
        // on.
        director->mainLoop(0.0);
        return layer;
    }

    // Compares texture pointers and not pixels. This works because the cache hands out one texture
    // per picture, so asking for the name again gives the object the sprite already uses.
    static bool shows(const engine::Sprite* sprite, const char* picture) {
        return sprite != nullptr && sprite->getTexture() != nullptr &&
               sprite->getTexture() == engine::TextureCache::getInstance()->addImage(picture);
    }

    // The child of `parent` that shows the picture, or null.
    static engine::Sprite* childShowing(const engine::Node* parent, const char* picture) {
        // Looks at direct children only, hence some callers pass the layer and others its panel.
        // Children that are not sprites become null in the cast, which shows() turns down.
        for (engine::Node* child : parent->getChildren()) {
            auto* sprite = dynamic_cast<engine::Sprite*>(child);
            if (shows(sprite, picture)) return sprite;
        }
        return nullptr;
    }

    void frames(int count, double dt = 0.05) {
        for (int i = 0; i < count; ++i) director->mainLoop(dt);
    }

    // A touch at a point of `node`'s parent space, in window pixels.
    void tap(const engine::Node* node) {
        // A node's position is in its parent's space, so the parent converts it to the world; the
        // view then converts that to window pixels, the unit its touch handlers take.
        const Vec2 world = node->getParent()->convertToWorldSpace(node->getPosition());
        const Vec2 window = director->getOpenGLView()->convertToWindow(world);
        director->getOpenGLView()->handleTouchesBegin(1, window.x, window.y);
        // The same id, 1, and the same point as the beginning, so the two calls form one complete
        // tap.
        director->getOpenGLView()->handleTouchesEnd(1, window.x, window.y);
    }

    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
    std::filesystem::path storeDir;
};

// Follows one record through all its effects: the stored value, the title, the texts and the two
// animations. The time checks add up, so the calls to frames() have to stay in this order.
TEST_F(ScoreLayerTest, FirstCompletedClassicGameSetsTheRecordAndCelebratesIt) {
    ScoreLayer* layer = show(0, 75, true);
    ASSERT_NE(layer, nullptr);

    // In classic mode the score is a time in seconds; the texts below show 75 as one minute and 15
    // seconds.
    EXPECT_EQ(store()->getInt("001_little_star.mid_0"), 75);
    // Reading the folder again replaces what the store holds in memory, so the next check sees
    // only what was written to disk.
    store()->reload(storeDir.string());
    EXPECT_EQ(store()->getInt("001_little_star.mid_0"), 75) << "the record is flushed at once";

    EXPECT_TRUE(layer->isNewRecord());
    EXPECT_TRUE(shows(layer->getTitle(), "pic_game_record.png"));
    EXPECT_EQ(layer->getModeLabel()->getString(), "经典模式");
    ASSERT_NE(layer->getScoreLabel(), nullptr);
    // The score label separates minutes and seconds with '/', the best label below with ':'.
    EXPECT_EQ(layer->getScoreLabel()->getString(), "1/15");
    EXPECT_EQ(layer->getBestLabel()->getString(), "最佳: 1:15");

    // The star animation on the panel and the glow under it, both running.
    engine::Sprite* panel = layer->getPanel();
    engine::Sprite* star = nullptr;
    for (engine::Node* child : panel->getChildren()) {
        auto* sprite = dynamic_cast<engine::Sprite*>(child);
        // The star changes its picture as it runs, so it is found by its anchor, the middle of its
        // lower edge.
        if (sprite != nullptr && sprite->getAnchorPoint() == Vec2(0.5f, 0.f)) star = sprite;
    }
    ASSERT_NE(star, nullptr) << "no record animation";
    EXPECT_EQ(star->getPosition(), Vec2(panel->getContentSize().width / 2.f, panel->getContentSize().height - 44.f));
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    EXPECT_TRUE(star->isFrameDisplayed(cache->getSpriteFrameByName("001.png")));
    // Three frames of 0.05 s end in the middle of the second picture, which is shown from 0.1 to
    // 0.2 s; this keeps the check away from a change of picture.
    frames(3);  // 0.15 s
    EXPECT_TRUE(star->isFrameDisplayed(cache->getSpriteFrameByName("002.png")));
    // Now 29 frames, 1.45 s, have passed. One round lasts 1.3 s, which leaves 0.15 s and so the
    // second picture again; an animation that ran only once would not be back there.
    frames(26);  // 1.45 s: the 13 frames of 0.1 s have started over
    EXPECT_TRUE(star->isFrameDisplayed(cache->getSpriteFrameByName("002.png")));

    engine::Sprite* glow = childShowing(layer, "pic_guang.png");
    ASSERT_NE(glow, nullptr);
    // One below the panel's 10, so the panel covers the middle of the glow.
    EXPECT_EQ(glow->getLocalZOrder(), 9);
    // 512 plus half the panel's height is the panel's upper edge; the glow sits 74 below it.
    EXPECT_EQ(glow->getPosition(), Vec2(384.f, (1024.f + panel->getContentSize().height) / 2.f - 74.f));
    // 1.45 / 2 * 360 = 261. The remainder is taken because the angle may have grown past a full
    // turn, and the tolerance allows for rounding over 29 steps.
    EXPECT_NEAR(std::fmod(glow->getRotation(), 360.f), 261.f, 0.5f) << "360 degrees every 2 s, 1.45 s in";
}

// In classic mode (0) the smaller number wins, in speed mode (2) the larger, and a tie never
// counts. Only a completed game can set a record.
TEST_F(ScoreLayerTest, OnlyABetterCompletedGameReplacesTheRecord) {
    struct Case {
        const char* what;
        int mode;
        int stored;  // 0: none
        int score;
        bool completed;
        bool newRecord;
    };
    // The rows cover better, worse and equal for both modes. A lost 900 against 500 in speed mode
    // changes nothing, although it would win if completed. An unknown mode takes its first score
    // but never replaces it, not even 10 by 5.
    const Case cases[] = {
        {"classic, faster than the record", 0, 80, 75, true, true},
        {"classic, slower than the record", 0, 60, 75, true, false},
        {"classic, as fast as the record", 0, 75, 75, true, false},
        {"speed, more points", 2, 1000, 1200, true, true},
        {"speed, fewer points", 2, 1000, 900, true, false},
        {"speed, as many points", 2, 1000, 1000, true, false},
        {"speed, first game", 2, 0, 100, true, true},
        {"classic lost, no record yet", 0, 0, 30, false, false},
        {"speed lost, better than the record", 2, 500, 900, false, false},
        {"an unknown mode with a record", 1, 10, 5, true, false},
        {"an unknown mode without one", 1, 0, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The distance from the start of the table is the row's index, so each row has its own
        // song and key, such as "case_3.mid_2", and cannot see the record of another.
        const std::string song = std::string("case_") + std::to_string(&c - cases) + ".mid";
        const std::string key = song + "_" + std::to_string(c.mode);
        // With no record the key must be absent and not 0, because the check of hasKey() below
        // tells the two apart.
        if (c.stored != 0) store()->setInt(key, c.stored);
        ScoreLayer* layer = show(c.mode, c.score, c.completed, nullptr, song.c_str());
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->isNewRecord(), c.newRecord);
        // When neither a record nor a new one exists, stored is 0 and so is what the store gives
        // for a missing key.
        EXPECT_EQ(store()->getInt(key), c.newRecord ? c.score : c.stored);
        EXPECT_EQ(store()->hasKey(key), c.newRecord || c.stored != 0) << "a lost game writes nothing";
        EXPECT_EQ(layer->getBest(), c.newRecord ? c.score : c.stored);
        EXPECT_TRUE(shows(layer->getTitle(), c.newRecord ? "pic_game_record.png" : "pic_game_end.png"));
        EXPECT_EQ(childShowing(layer, "pic_guang.png") != nullptr, c.newRecord);
    }
    EXPECT_EQ(ScoreLayer::recordKey("a.mid", 2), "a.mid_2");
}

TEST_F(ScoreLayerTest, TextsOfTheTwoModes) {
    // 60 s beats the 600 s played next, so the best label has to show the stored time and not the
    // new one.
    store()->setInt("001_little_star.mid_0", 60);
    ScoreLayer* slower = show(0, 600, true);
    // Seconds keep two digits, so 600 s is "10/00".
    EXPECT_EQ(slower->getScoreLabel()->getString(), "10/00");
    EXPECT_EQ(slower->getBestLabel()->getString(), "最佳: 1:00") << "the old record";

    // Mode 2 has a key of its own and no record yet, so this game becomes the best; one number
    // thus appears in both formats, with dots as the score and with commas as the best.
    ScoreLayer* speed = show(2, 1234567, true);
    EXPECT_EQ(speed->getModeLabel()->getString(), "极速模式");
    EXPECT_EQ(speed->getScoreLabel()->getString(), "1.234.567");
    EXPECT_EQ(speed->getBestLabel()->getString(), "最佳: 1,234,567");
}

TEST_F(ScoreLayerTest, ThePanelFollowsTheLayout) {
    // A score of three digits, on which the width checked further down depends.
    ScoreLayer* layer = show(2, 100, true);
    // The dimmer has to be the first child: drawn first, it lies under the glow and the panel.
    auto* dimmer = dynamic_cast<engine::LayerColor*>(layer->getChildren().at(0));
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->getColor(), engine::Color3B(0, 0, 0));
    EXPECT_EQ(dimmer->getOpacity(), 127);
    EXPECT_EQ(dimmer->getContentSize(), engine::Size(768.f, 1024.f));

    engine::Sprite* panel = layer->getPanel();
    EXPECT_TRUE(shows(panel, "bg_game_end.png"));
    EXPECT_EQ(panel->getLocalZOrder(), 10);
    EXPECT_EQ(panel->getPosition(), Vec2(384.f, 512.f));
    const float pw = panel->getContentSize().width;
    const float ph = panel->getContentSize().height;
    EXPECT_EQ(layer->getTitle()->getPosition(), Vec2(pw / 2.f, ph - 30.f));
    engine::Label* mode = layer->getModeLabel();
    EXPECT_EQ(mode->getPosition(), Vec2(pw / 2.f, ph - 168.f));
    EXPECT_EQ(mode->getColor(), engine::Color3B(208, 84, 55));
    EXPECT_EQ(mode->getSystemFontSize(), 40.f);
    engine::LabelAtlas* score = layer->getScoreLabel();
    // The texts are stacked from the top: the score starts 38 below the mode label, whose height
    // depends on the font and is therefore measured and not written as a number.
    EXPECT_EQ(score->getPosition(), Vec2(pw / 2.f, ph - 168.f - mode->getContentSize().height - 38.f));
    // One cell of 42 by 58 for each digit, so 100 is 126 wide.
    EXPECT_EQ(score->getContentSize(), engine::Size(3 * 42.f, 58.f));
    // The 58 of the score's height and a gap of 52.
    EXPECT_EQ(layer->getBestLabel()->getPosition(), score->getPosition() - Vec2(0.f, 58.f + 52.f));
    EXPECT_EQ(layer->getBestLabel()->getSystemFontSize(), 28.f);
    // The two buttons mirror each other, 175 in from the right and the left edge.
    EXPECT_EQ(layer->getReplayToggle()->getPosition(), Vec2(pw - 175.f, 123.f));
    EXPECT_EQ(layer->getHomeToggle()->getPosition(), Vec2(175.f, 123.f));
    EXPECT_FLOAT_EQ(layer->getHomeToggle()->getScale(), 0.8f);
}

TEST_F(ScoreLayerTest, ALostGameShowsTheGameOverPicturesInsteadOfTheScore) {
    ScoreLayer* layer = show(0, 42, false);
    engine::Sprite* panel = layer->getPanel();
    const float pw = panel->getContentSize().width;
    const float ph = panel->getContentSize().height;
    // Where the score would stand in a completed game, worked out as in the layout test; the
    // game-over words have to take that place.
    const Vec2 scoreAt(pw / 2.f, ph - 168.f - layer->getModeLabel()->getContentSize().height - 38.f);

    EXPECT_TRUE(shows(layer->getTitle(), "pic_game_end.png"));
    engine::Sprite* over = childShowing(panel, "pic_gameover.png");
    ASSERT_NE(over, nullptr);
    // Anchored by its upper edge at the panel's upper edge, so it hangs down into the panel.
    EXPECT_EQ(over->getPosition(), Vec2(pw / 2.f, ph));
    EXPECT_EQ(over->getAnchorPoint(), Vec2(0.5f, 1.f));
    engine::Sprite* words = childShowing(panel, "pic_gameover_wenzi.png");
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->getPosition(), scoreAt);

    EXPECT_EQ(layer->getScoreLabel(), nullptr);
    // The null getter alone would not show a label that was left behind on the panel, so its
    // children are searched as well.
    for (engine::Node* child : panel->getChildren()) {
        EXPECT_EQ(dynamic_cast<engine::LabelAtlas*>(child), nullptr) << "the score label is gone";
    }
    // With no record the best time is 0, shown as "0:00"; the lost 42 s appear neither here nor in
    // the store.
    EXPECT_EQ(layer->getBestLabel()->getString(), "最佳: 0:00") << "the best label stays";
    EXPECT_FALSE(store()->hasKey("001_little_star.mid_0"));
}

TEST_F(ScoreLayerTest, PianoButtonsActAsReplayAndHomeOnceThenTheLayerStopsListening) {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    {
        Choices choices;
        ScoreLayer* layer = show(0, 75, true, &choices);
        center->postNotification(BlePiano::kBlackDownNotification);
        EXPECT_EQ(choices.restarts, 1);
        // After the first choice the layer has dropped its observers: a repeat, the other button
        // and a change of the link must all pass unnoticed.
        center->postNotification(BlePiano::kBlackDownNotification);
        center->postNotification(BlePiano::kModeNotification);
        center->postNotification(BlePiano::kConnectNotification);
        EXPECT_EQ(choices.restarts, 1);
        EXPECT_EQ(choices.homes, 0);
        EXPECT_EQ(layer->getReplayToggle()->getSelectedIndex(), 0u) << "no longer following the link";
        // Taken out while its Choices still exists, before the end of the block destroys them.
        layer->removeFromParent();
    }
    {
        Choices choices;
        show(2, 500, true, &choices);
        // The reverse order of the block above: home comes first here, so the replay press after
        // it must be the one ignored.
        center->postNotification(BlePiano::kModeNotification);
        center->postNotification(BlePiano::kBlackDownNotification);
        EXPECT_EQ(choices.homes, 1);
        EXPECT_EQ(choices.restarts, 0);
    }
    // The piano's white keys and select button are not buttons of the layer.
    Choices choices;
    show(0, 75, true, &choices);
    center->postNotification(BlePiano::kWhiteDownNotification);
    center->postNotification(BlePiano::kSelectNotification);
    EXPECT_EQ(choices.restarts + choices.homes, 0);
}

// The piano press that ended the game is posted after the layer was built in
// answer to it; the buttons hear the piano from the next frame on. The link
// state is followed at once.
TEST_F(ScoreLayerTest, ThePianoButtonsActFromTheFrameAfterTheLayerWasBuilt) {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    Choices choices;
    // Built without show(), because show() runs the frame that makes the layer hear the piano's
    // buttons.
    ScoreLayer* layer = ScoreLayer::createLayer(0, kSong, 75, true, &choices);
    ASSERT_NE(layer, nullptr);
    scene->addChild(layer, 600);
    center->postNotification(BlePiano::kBlackDownNotification);
    center->postNotification(BlePiano::kModeNotification);
    EXPECT_EQ(choices.restarts + choices.homes, 0);
    // The layer is already subscribed to the link at this point, so the toggle changes in the same
    // frame in which the presses were ignored.
    center->postNotification(BlePiano::kConnectNotification);
    EXPECT_EQ(layer->getReplayToggle()->getSelectedIndex(), 1u);

    // One frame is enough for the layer to take up the two buttons.
    frames(1);
    center->postNotification(BlePiano::kBlackDownNotification);
    EXPECT_EQ(choices.restarts, 1);
    // Chosen before the next frame, by touch: the piano is never heard.
    Choices early;
    layer = ScoreLayer::createLayer(0, kSong, 75, true, &early);
    scene->addChild(layer, 600);
    // The touch makes the choice before the layer has subscribed to the buttons.
    tap(layer->getHomeToggle());
    EXPECT_EQ(early.homes, 1);
    // The frame in which it would normally subscribe; after a choice it must not, or the home
    // press below would count a second time.
    frames(1);
    center->postNotification(BlePiano::kModeNotification);
    EXPECT_EQ(early.homes, 1);
    EXPECT_FALSE(center->isObserving(layer, BlePiano::kModeNotification));
}

TEST_F(ScoreLayerTest, WithoutADelegateTheButtonsDoNothingAndTheLayerKeepsListening) {
    // With a delegate the first press would end the listening; without one there is nobody to
    // choose for, so the presses and taps below must leave the subscriptions as they are.
    ScoreLayer* layer = show(0, 75, true, nullptr);
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->postNotification(BlePiano::kBlackDownNotification);
    center->postNotification(BlePiano::kModeNotification);
    tap(layer->getHomeToggle());
    tap(layer->getReplayToggle());
    // Still following the link.
    center->postNotification(BlePiano::kConnectNotification);
    EXPECT_EQ(layer->getHomeToggle()->getSelectedIndex(), 1u);
    center->postNotification(BlePiano::kDisconnectNotification);
    EXPECT_EQ(layer->getHomeToggle()->getSelectedIndex(), 0u);
    // Checked after presses and taps, since any of them could have removed the observers.
    EXPECT_TRUE(center->isObserving(layer, BlePiano::kModeNotification));
    EXPECT_TRUE(center->isObserving(layer, BlePiano::kBlackDownNotification));
}

TEST_F(ScoreLayerTest, TheButtonsShowTheirPianoPicturesWhileAPianoIsConnected) {
    // Set before the layer is built, because it reads the link state while it is being built; no
    // notification is posted up to the first checks.
    piano()->connected = true;
    ScoreLayer* layer = show(0, 75, true);
    EXPECT_EQ(layer->getReplayToggle()->getSelectedIndex(), 1u);
    EXPECT_EQ(layer->getHomeToggle()->getSelectedIndex(), 1u);
    // The toggle's item carries its picture as first child, so the index is backed by what is
    // really displayed.
    auto* picture = dynamic_cast<engine::Sprite*>(layer->getHomeToggle()->getSelectedItem()->getChildren().at(0));
    EXPECT_TRUE(shows(picture, "btn_home_2_normal.png"));

    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // The flag stays true here: a layer that is already shown goes by the notification and does
    // not ask the connector again.
    center->postNotification(BlePiano::kDisconnectNotification);
    EXPECT_EQ(layer->getReplayToggle()->getSelectedIndex(), 0u);
    EXPECT_EQ(layer->getHomeToggle()->getSelectedIndex(), 0u);
    center->postNotification(BlePiano::kConnectNotification);
    EXPECT_EQ(layer->getReplayToggle()->getSelectedIndex(), 1u);
    EXPECT_EQ(layer->getHomeToggle()->getSelectedIndex(), 1u);

    piano()->connected = false;
    // No notification this time, so index 0 can only come from the state read when the new layer
    // was built.
    EXPECT_EQ(show(2, 5, true)->getHomeToggle()->getSelectedIndex(), 0u);
}

TEST_F(ScoreLayerTest, TouchesReachTheButtonsAndNothingUnderTheLayer) {
    int touchedBelow = 0;
    engine::EventListenerTouchOneByOne* below = engine::EventListenerTouchOneByOne::create();
    // Counts each touch that gets past the layer and claims it by returning true.
    below->onTouchBegan = [&](engine::Touch*, engine::Event*) {
        ++touchedBelow;
        return true;
    };
    // Bound to the scene, the layer's parent, so in scene-graph order the layer is asked first and
    // can keep the touch to itself.
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(below, scene);

    Choices choices;
    ScoreLayer* layer = show(0, 75, true, &choices);
    // A point outside any button: the layer has to take this touch too, or it would reach the game
    // below.
    director->getOpenGLView()->handleTouchesBegin(1, 20.f, 20.f);  // the dimmed game, far from the panel
    director->getOpenGLView()->handleTouchesEnd(1, 20.f, 20.f);
    EXPECT_EQ(touchedBelow, 0);

    tap(layer->getHomeToggle());
    EXPECT_EQ(choices.homes, 1);
    // The second button still acts after the first. A choice ends only the listening to the piano;
    // touches are not cut off by the layer itself.
    tap(layer->getReplayToggle());
    EXPECT_EQ(choices.restarts, 1);
    EXPECT_EQ(touchedBelow, 0);
}

// The two formats differ only in the separator, so each row checks both with the same number.
TEST(ScoreFormat, ThousandsAreGroupedByDotsOrCommas) {
    struct Case {
        int number;
        const char* dots;
        const char* commas;
    };
    // 999 and 1000 lie on either side of the first separator. A minus sign is not counted as a
    // digit, so -123 gets no separator. INT_MIN has no positive counterpart in int, so it cannot
    // be formatted by simply negating it first.
    const Case cases[] = {
        {0, "0", "0"},
        {100, "100", "100"},
        {999, "999", "999"},
        {1000, "1.000", "1,000"},
        {123456, "123.456", "123,456"},
        {1234567, "1.234.567", "1,234,567"},
        {INT_MAX, "2.147.483.647", "2,147,483,647"},
        {-123, "-123", "-123"},  // the sign stays in front, never "-.123"
        {-123456, "-123.456", "-123,456"},
        {-1234, "-1.234", "-1,234"},
        {INT_MIN, "-2.147.483.648", "-2,147,483,648"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScoreLayer::formatScore(c.number), c.dots) << c.number;
        EXPECT_EQ(ScoreLayer::formatScore2(c.number), c.commas) << c.number;
    }
}

// Each limit belongs to the better letter: 90 is an A and 89.99 a B, down to 60 for D; anything
// lower is an E.
TEST(ScoreToLevel, PercentagesBecomeLetters) {
    struct Case {
        float percentage;
        const char* level;
    };
    // The input is not limited to 0 to 100: -5 and negative infinity end at E, positive infinity
    // at A. NaN compares false with every limit, so it has to come out as the last letter, E.
    const Case cases[] = {
        {100.f, "A"}, {90.f, "A"},  {89.99f, "B"}, {80.f, "B"},  {79.9f, "C"}, {70.f, "C"},
        {69.99f, "D"}, {60.f, "D"}, {59.9f, "E"},  {0.f, "E"},   {-5.f, "E"},
        {std::numeric_limits<float>::infinity(), "A"},
        {-std::numeric_limits<float>::infinity(), "E"},
        {std::numeric_limits<float>::quiet_NaN(), "E"},
    };
    for (const Case& c : cases) EXPECT_EQ(PCUtils::scoreToLevel(c.percentage), c.level) << c.percentage;
}

}  // namespace
