/*
 * Builds and runs the end-of-game panel. createLayer passes through initWith, which installs the
 * input listeners and then calls addScoreLayer; that settles the record first, because the title,
 * the best line and the decoration depend on it. Touch, back key and piano buttons all meet in
 * onRestartButton and onHomeButton, which stop the notifications before handing control to the
 * delegate. The connect and disconnect notifications only switch the pictures of the two toggles.
 * Node pointers are borrowed from the scene tree, and those of pictures that may fail to load are
 * tested before use.
 */
#include "result/ScoreLayer.h"

#include <cstdio>

#include "engine/action/Animate.h"
#include "engine/action/Animation.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/RotateBy.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/NotificationCenter.h"
#include "engine/platform/Director.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "piano/BlePianoConnector.h"
#include "piano/BlePianoEvents.h"
#include "result/ScoreLayerDelegate.h"

using engine::Vec2;

namespace {

constexpr int kModeClassic = 0;
constexpr int kModeSpeed = 2;
const engine::Color3B kTextColor(208, 84, 55);
// The dimmer is added without an order, so the glow at 9 lies above it and behind the panel at 10.
constexpr int kPanelZ = 10;
constexpr int kGlowZ = 9;
// Names the one-shot call of initWith so that stopListening can cancel it; both must use the same
// key.
constexpr const char* kObserveButtonsKey = "observePianoButtons";

// The pattern must take exactly two ints. Two ints of at most 11 characters each plus the short
// patterns used here fit in the 64 bytes; snprintf would cut off anything longer.
std::string format(const char* pattern, int a, int b) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, a, b);
    return text;
}

// Groups the digits by threes from the right; a minus sign stays in front.
std::string grouped(int number, char separator) {
    const std::string digits = std::to_string(number);
    const std::size_t first = digits[0] == '-' ? 1 : 0;
    std::string out = digits;
    // Working from the right keeps the positions still to come valid after each insert. 1234567
    // has 7 digits: pos 4 gives "1234.567", pos 1 gives "1.234.567", then pos becomes 0 and the
    // loop ends. For -123456, first is 1, so the loop stops at pos 1 and no separator follows the
    // minus sign. The tests against 3 keep the unsigned subtraction from wrapping.
    for (std::size_t pos = digits.size() >= 3 ? digits.size() - 3 : 0; pos > first; pos = pos >= 3 ? pos - 3 : 0) {
        out.insert(pos, 1, separator);
    }
    return out;
}

}  // namespace

ScoreLayer* ScoreLayer::createLayer(int mode, const std::string& songName, int score, bool completed,
                                    ScoreLayerDelegate* delegate) {
    ScoreLayer* layer = new ScoreLayer();
    // initWith runs only if the base init succeeded, so a layer that fails there leaves the record
    // untouched. On failure the reference from new is given back here, otherwise the autorelease
    // pool takes it over.
    if (!layer->init() || !layer->initWith(mode, songName, score, completed, delegate)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool ScoreLayer::initWith(int mode, const std::string& songName, int score, bool completed,
                          ScoreLayerDelegate* delegate) {
    mode_ = mode;
    score_ = score;
    songName_ = songName;
    delegate_ = delegate;
    completed_ = completed;
    engine::Director* director = engine::Director::getInstance();
    visibleSize_ = director->getWinSize();

    // Nothing under the result layer is touched while it is shown.
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch; swallowing applies only to a touch the listener has
    // claimed.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    listenForBackKey();

    // The piano's buttons are heard from the next frame on: the key press
    // that ended the game is posted as a button after this layer was built
    // in answer to it, and must not replay at once.
    scheduleOnce([this](float) { observePianoButtons(); }, 0.f, kObserveButtonsKey);
    // These two can be observed at once, since they choose nothing. The toggles are still null at
    // this point, which setToggles allows for.
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->addObserver(this, &ScoreLayer::bleConnect, BlePiano::kConnectNotification, nullptr);
    center->addObserver(this, &ScoreLayer::bleDisconnect, BlePiano::kDisconnectNotification, nullptr);

    addScoreLayer();
    return true;
}

void ScoreLayer::observePianoButtons() {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->addObserver(this, &ScoreLayer::onHomeButton, BlePiano::kModeNotification, nullptr);
    center->addObserver(this, &ScoreLayer::onRestartButton, BlePiano::kBlackDownNotification, nullptr);
}

// The key is also the storage format: ("song", 2) gives "song_2". Changing it would orphan the
// records already stored.
std::string ScoreLayer::recordKey(const std::string& songName, int mode) {
    return songName + "_" + std::to_string(mode);
}

// Loads the stored record into best_ and replaces it if this game beat it, so that best_ is the
// value to display either way.
void ScoreLayer::keepRecord() {
    engine::SettingsStore* store = engine::SettingsStore::getInstance();
    const std::string key = recordKey(songName_, mode_);
    best_ = store->getInt(key, 0);
    newRecord_ = false;
    if (completed_) {
        // Equal scores are no record: with 95 stored in classic mode, 90 seconds is a new record
        // and 95 is not. The test for 0 is needed for a first classic game, as no time is below 0.
        // A mode that is neither classic nor speed gets a record only while none is stored.
        newRecord_ = (mode_ == kModeClassic && score_ < best_) || (mode_ == kModeSpeed && score_ > best_) || best_ == 0;
    }
    if (newRecord_) {
        best_ = score_;
        store->setInt(key, score_);
        store->flush();
    }
}

// Builds the nodes from back to front and from top to bottom. Everything on the panel is placed in
// the panel's own coordinates, measured from its content size, so it moves with the panel.
void ScoreLayer::addScoreLayer() {
    keepRecord();
    const float w = visibleSize_.width;
    const float h = visibleSize_.height;

    engine::LayerColor* dimmer = engine::LayerColor::create(engine::Color4B(0, 0, 0, 127), w, h);
    if (dimmer != nullptr) {
        dimmer->setAnchorPoint(Vec2(0.f, 0.f));
        dimmer->setPosition(Vec2(0.f, 0.f));
        addChild(dimmer);
    }

    // A missing picture leaves an empty panel rather than no layer at all.
    panel_ = engine::Sprite::create("bg_game_end.png");
    if (panel_ == nullptr) panel_ = engine::Sprite::create();
    panel_->setPosition(Vec2(w / 2.f, h / 2.f));
    addChild(panel_, kPanelZ);
    const float pw = panel_->getContentSize().width;
    const float ph = panel_->getContentSize().height;

    title_ = engine::Sprite::create(newRecord_ ? "pic_game_record.png" : "pic_game_end.png");
    if (title_ != nullptr) {
        title_->setAnchorPoint(Vec2(0.5f, 1.f));
        title_->setPosition(Vec2(pw / 2.f, ph - 30.f));
        panel_->addChild(title_);
    }

    modeLabel_ = engine::Label::createWithSystemFont(mode_ == kModeClassic ? "经典模式" : "极速模式", "Arial", 40);
    modeLabel_->setAnchorPoint(Vec2(0.5f, 1.f));
    modeLabel_->setPosition(Vec2(pw / 2.f, ph - 168.f));
    modeLabel_->setColor(kTextColor);
    panel_->addChild(modeLabel_);

    // 125 seconds become "2/05" here but "2:05" in the best line; 12345 points become "12.345" and
    // "12,345". The score is drawn from a picture strip whose first cell is '.', followed in
    // character order by '/' and the digits. A ',' comes before '.' and has no cell there, while
    // the best line uses a system font and may hold any text.
    const std::string scoreText =
        mode_ == kModeClassic ? format("%d/%02d", score_ / 60, score_ % 60) : formatScore(score_);
    const std::string bestText = mode_ == kModeClassic ? format("最佳: %d:%02d", best_ / 60, best_ % 60)
                                                       : "最佳: " + formatScore2(best_);

    const Vec2 modePos = modeLabel_->getPosition();
    // Anchors are at the top centre, so each y is the one above less its height and a gap. With a
    // mode label 46 high, the score starts at ph - 168 - 46 - 38 = ph - 252. A score 58 high then
    // puts the best line at ph - 252 - 58 - 52 = ph - 362.
    Vec2 scorePos(modePos.x, modePos.y - modeLabel_->getContentSize().height - 38.f);
    float scoreHeight = 0.f;
    scoreLabel_ = engine::LabelAtlas::create(scoreText, "pic_number_0.png", 42, 58, '.');
    if (scoreLabel_ != nullptr) {
        scoreLabel_->setAnchorPoint(Vec2(0.5f, 1.f));
        scoreLabel_->setPosition(scorePos);
        panel_->addChild(scoreLabel_);
        scoreHeight = scoreLabel_->getContentSize().height;
    }

    bestLabel_ = engine::Label::createWithSystemFont(bestText, "Arial", 28);
    bestLabel_->setAnchorPoint(Vec2(0.5f, 1.f));
    bestLabel_->setPosition(Vec2(scorePos.x, scorePos.y - scoreHeight - 52.f));
    bestLabel_->setColor(kTextColor);
    panel_->addChild(bestLabel_);

    // The order of the two images fixes the indices setToggles uses: 0 is the plain picture, 1 the
    // piano one.
    replayToggle_ = engine::MenuItemToggle::createWithCallback(
        [this](engine::Ref* sender) { onRestartButton(sender); },
        engine::MenuItemImage::create("btn_replay_normal.png", "btn_replay_pressed.png"),
        engine::MenuItemImage::create("btn_replay_2_normal.png", "btn_replay_2_pressed.png"));
    homeToggle_ = engine::MenuItemToggle::createWithCallback(
        [this](engine::Ref* sender) { onHomeButton(sender); },
        engine::MenuItemImage::create("btn_home_normal.png", "btn_home_pressed.png"),
        engine::MenuItemImage::create("btn_home_2_normal.png", "btn_home_2_pressed.png"));
    if (replayToggle_ != nullptr) {
        replayToggle_->setPosition(Vec2(pw - 175.f, 123.f));
        replayToggle_->setScale(0.8f);
    }
    if (homeToggle_ != nullptr) {
        homeToggle_->setPosition(Vec2(175.f, 123.f));
        homeToggle_->setScale(0.8f);
    }
    // The notifications tell only of changes, so a piano connected before the layer was built has
    // to be asked for here.
    setToggles(BlePianoConnector::getInstance()->isConnected() ? 1 : 0);
    engine::Menu* menu = engine::Menu::create(replayToggle_, homeToggle_);
    if (menu != nullptr) {
        menu->setPosition(Vec2(0.f, 0.f));
        panel_->addChild(menu);
    }

    // At most one of these runs, as a new record needs a completed game. The lost-game pictures
    // come last because they take over the place of the score label built above.
    if (newRecord_) addRecordDecoration();
    if (!completed_) addLostGamePictures();
}

void ScoreLayer::addRecordDecoration() {
    const float pw = panel_->getContentSize().width;
    const float ph = panel_->getContentSize().height;
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The frames must be in the cache before the star and its animation look them up by name.
    frames->addSpriteFramesWithFile("highscore.plist", "highscore.png");

    if (engine::Sprite* star = engine::Sprite::createWithSpriteFrameName("001.png")) {
        star->setAnchorPoint(Vec2(0.5f, 0.f));
        star->setPosition(Vec2(pw / 2.f, ph - 44.f));
        panel_->addChild(star);
        engine::Animation* animation = engine::Animation::create();
        // Frames "001.png" to "013.png" at 0.1 s each make one pass of 1.3 s, which RepeatForever
        // then restarts.
        for (int i = 1; i <= 13; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%03d.png", i);
            animation->addSpriteFrame(frames->getSpriteFrameByName(name));
        }
        animation->setDelayPerUnit(0.1f);
        animation->setLoops(1);
        star->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    }

    if (engine::Sprite* glow = engine::Sprite::create("pic_guang.png")) {
        // The glow is a child of the layer, not of the panel, so that it can lie behind it; its
        // place is therefore worked out in layer coordinates. The centred panel's top edge is at
        // (height + ph) / 2: with heights 1136 and 600 that is 868, and the glow's centre is at
        // 794.
        glow->setPosition(Vec2(visibleSize_.width / 2.f, (visibleSize_.height + ph) / 2.f - 74.f));
        addChild(glow, kGlowZ);
        glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(2.0, 360.f)));
    }
}

void ScoreLayer::addLostGamePictures() {
    const float pw = panel_->getContentSize().width;
    const float ph = panel_->getContentSize().height;
    if (engine::Sprite* over = engine::Sprite::create("pic_gameover.png")) {
        over->setAnchorPoint(Vec2(0.5f, 1.f));
        over->setPosition(Vec2(pw / 2.f, ph));
        panel_->addChild(over);
    }
    // Read before the label is removed below. Without a label, the same formula as in
    // addScoreLayer gives the spot.
    const Vec2 scorePos = scoreLabel_ != nullptr
                              ? scoreLabel_->getPosition()
                              : Vec2(modeLabel_->getPositionX(),
                                     modeLabel_->getPositionY() - modeLabel_->getContentSize().height - 38.f);
    if (engine::Sprite* words = engine::Sprite::create("pic_gameover_wenzi.png")) {
        words->setAnchorPoint(Vec2(0.5f, 1.f));
        words->setPosition(scorePos);
        panel_->addChild(words);
    }
    if (scoreLabel_ != nullptr) {
        scoreLabel_->removeFromParentAndCleanup(true);
        // The layer holds no reference of its own, so the pointer must not outlive the removal.
        scoreLabel_ = nullptr;
    }
}

void ScoreLayer::setToggles(unsigned index) {
    if (replayToggle_ != nullptr) replayToggle_->setSelectedIndex(index);
    if (homeToggle_ != nullptr) homeToggle_->setSelectedIndex(index);
}

void ScoreLayer::stopListening() {
    // A touch or the back key can choose before the next frame; the waiting call would then
    // register the piano buttons again after the observers were removed.
    unschedule(kObserveButtonsKey);
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
}

// Also the observer for the piano's black keys. Listening stops before the delegate is told,
// because the delegate may remove this layer; nothing of the layer is used after that call.
// Without a delegate the layer keeps listening.
void ScoreLayer::onRestartButton(engine::Ref*) {
    if (delegate_ == nullptr) return;
    stopListening();
    delegate_->onRestartButton();
}

void ScoreLayer::onHomeButton(engine::Ref*) {
    if (delegate_ == nullptr) return;
    stopListening();
    delegate_->onHomeButton();
}

void ScoreLayer::bleConnect(engine::Ref*) { setToggles(1); }

void ScoreLayer::bleDisconnect(engine::Ref*) { setToggles(0); }

std::string ScoreLayer::formatScore(int number) { return grouped(number, '.'); }

std::string ScoreLayer::formatScore2(int number) { return grouped(number, ','); }

// The key is consumed even when there is no delegate, in which case the layer simply stays.
void ScoreLayer::listenForBackKey() {
    // Back (released) is the home button; the game scene beneath never sees it.
    engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event* event) {
        if (code != engine::EventKeyboard::KeyCode::KEY_BACK) return;
        event->stopPropagation();
        retain();  // going home removes the layer inside its own listener
        onHomeButton(nullptr);
        // Balances the retain, but through the pool: a plain release could destroy the layer, and
        // this closure with it, while the listener is still running.
        autorelease();
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}
