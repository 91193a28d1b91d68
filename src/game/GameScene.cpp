// GameScene: creation and layout, the status label, the per-frame update, the
// speed-mode motion, the end of a game, replay and home.

#include "game/GameScene.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemImage.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "piano/BlePianoConnector.h"
#include "result/ScoreLayer.h"
#include "songs/SongCatalogue.h"
#include "ui/TipsLayer.h"

using engine::Size;
using engine::Vec2;

namespace {

constexpr float kBoxWidth = 644.f;
constexpr float kStageMargin = 158.f;  // the visible height left for the box: vh - 158
constexpr float kBoxBottom = 55.f;
constexpr const char* kBackgroundPicture = "pic_play_bg.png";
constexpr const char* kBoxPicture = "pic_play_box_background.png";
constexpr const char* kStatusAtlas = "pic_number_0.png";
constexpr int kStatusCellWidth = 42;
constexpr int kStatusCellHeight = 58;

}  // namespace

int GameScene::lastNoteIndex = -1;

engine::Scene* GameScene::createScene(int mode, int song, bool inReview) {
    engine::Scene* scene = engine::Scene::create();
    GameScene* layer = create(mode, song);
    if (!scene || !layer) return nullptr;
    // init sets the flag to true and builds the toggle hidden, so the caller's value has to be
    // applied afterwards.
    layer->resetInReview(inReview);
    scene->addChild(layer);
    return scene;
}

GameScene* GameScene::create(int mode, int song) {
    auto* layer = new GameScene();
    // init picks the status text and the touch handler by the mode, so both fields are set before
    // it runs.
    layer->mode = mode;
    layer->songIndex = song;
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    // Unlike the layers of the engine's habit this one does not keep its
    // creation reference: the scene owns it and it goes with the scene.
    layer->autorelease();
    return layer;
}

GameScene::~GameScene() {
    BlePianoConnector* connector = BlePianoConnector::existingInstance();
    // A newer scene may have made itself the delegate already (a replay
    // builds the next game before this one goes): leave that one alone.
    if (connector && connector->getDelegate() == static_cast<BlePianoConnectorDelegate*>(this)) {
        BlePianoConnector::getInstance(nullptr);
        connector->writeAllLightOn(false);
    }
}

// The order matters: addStage sets the height that addBoardWindow builds on and the position that
// addSidePieces and addForeground depend on, and resetPlayFields empties the note and tile lists,
// so it has to come before loadMusic and startGame. A song without notes still gives true, because
// the scene must exist to show the dialog.
bool GameScene::init() {
    if (!engine::Layer::init()) return false;
    engine::Director* director = engine::Director::getInstance();
    inReview = true;
    touchLocked = false;
    litKey = nullptr;
    nextKey = nullptr;
    visibleSize = director->getVisibleSize();
    visibleOrigin = director->getVisibleOrigin();

    viduvLayer = engine::Layer::create();
    stageLayer = engine::Layer::create();
    if (!viduvLayer || !stageLayer) return false;

    addBackground();
    const std::optional<float> stageScale = addStage();
    if (!stageScale) return false;
    addSidePieces();
    addForeground(*stageScale);
    if (!addConnectToggle()) return false;
    resetPlayFields();
    if (!addBoardWindow()) return false;

    loadMusic();
    addPianoKeyLayer();
    rowsOnBoard = 5;
    if (!notes.empty()) startGame();
    showStatus();
    listenForBackKey();
    addTouchListener();

    if (notes.empty()) reportUnplayableSong();
    return true;
}

void GameScene::addBackground() {
    // Only a broken package lacks the background; the game plays without it.
    engine::Sprite* background = engine::Sprite::create(kBackgroundPicture);
    if (!background) {
        engine::log("GameScene: the background picture \"%s\" is missing; playing without it", kBackgroundPicture);
        return;
    }
    const Size s = background->getContentSize();
    // The larger ratio covers the screen without a gap: a 640 by 960 picture on 720 by 1280 gets
    // 1.333, not 1.125. Anchored at the top centre, it spills over the sides or the bottom.
    background->setScale(std::max(visibleSize.width / s.width, visibleSize.height / s.height));
    background->setAnchorPoint(Vec2(0.5f, 1.f));
    background->setPosition(visibleOrigin.x + visibleSize.width * 0.5f, visibleOrigin.y + visibleSize.height);
    addChild(background, kZBackground);
}

std::optional<float> GameScene::addStage() {
    const float vw = visibleSize.width, vh = visibleSize.height;
    engine::Sprite* box = engine::Sprite::create(kBoxPicture);
    if (!box) return std::nullopt;
    const Size boxSize = box->getContentSize();
    box->setScale(kBoxWidth / boxSize.width);
    box->setAnchorPoint(Vec2(0.5f, 0.f));
    box->setPosition(visibleOrigin.x + vw * 0.5f, visibleOrigin.y + kBoxBottom);
    stageLayer->addChild(box, kZBox);
    boxBaseY = 119.f;

    const float H = boxSize.height;
    const float heightScale = (vh - kStageMargin) / H;
    // The tighter of width and height decides. With vw 966, vh 1158 and H 500 the ratios are 1.5
    // and 2, so S is 1.5.
    const float S = std::min(vw / kBoxWidth, heightScale);
    stageLayer->setScale(S);
    if (S > 1.f) {
        // Moves the layer up by half the height that scaling adds: vh 1158 at S 1.5 gives 289.5.
        stageLayer->setPosition(0, vh * (S - 1.f) * 0.5f);
        // Width was the limit, so some height is left over and half of it is added. In the example
        // above, 1028 less 535 times 1.5 leaves 225.5, and the stage rises by 112.75.
        if (heightScale > S) {
            engine::log("%f", H);
            stageLayer->setPositionY(stageLayer->getPositionY() + (vh - 130.f - (H + 35.f) * S) * 0.5f);
        }
    } else {
        // Half the difference between the free height and the scaled one: vh 1158 at S 0.8 gives
        // 500 less 463.2, so 36.8.
        stageLayer->setPosition(0, (vh - kStageMargin) * 0.5f - vh * S * 0.5f);
    }
    return S;
}

// Has to follow addStage, since it overrides that scale on narrow screens and measures against the
// stage's placement on wide ones.
void GameScene::addSidePieces() {
    const float ox = visibleOrigin.x, vw = visibleSize.width;
    if (vw <= kBoxWidth) {
        // No room for side pieces: the stage is as wide as the screen instead.
        stageLayer->setScale(vw / kBoxWidth);
        return;
    }
    engine::Sprite* left = engine::Sprite::create("bg_2.png");
    engine::Sprite* right = engine::Sprite::create("bg_2.png");
    if (!left || !right) return;
    const float P = left->getContentSize().height;
    left->setAnchorPoint(Vec2(1.f, 1.f));
    left->setPosition(ox + (vw - kBoxWidth) * 0.5f, P);
    right->setAnchorPoint(Vec2(0.f, 1.f));
    right->setPosition(ox + (vw + kBoxWidth) * 0.5f, P);
    stageLayer->addChild(left, kZSidePiece);
    stageLayer->addChild(right, kZSidePiece);
    const float y = stageLayer->convertToNodeSpace(visibleOrigin).y;
    // y is the screen's bottom edge in stage units, and the pieces hang from height P. With P 1000
    // and y -100 the stretch is 1.1, so they reach down to -100. A positive y lengthens them too.
    const float stretch = y > 0.f ? (P + y) / P : (P - y) / P;
    left->setScaleY(stretch);
    right->setScaleY(stretch);
}

void GameScene::addForeground(float stageScale) {
    engine::Sprite* tree = engine::Sprite::create("pic_play_tree.png");
    if (!tree) return;
    const float scale = visibleSize.width / tree->getContentSize().width;
    tree->setScale(scale);
    // Must follow setScale, which sets both axes. The height is capped at the stage's scale while
    // the width still fills the screen.
    tree->setScaleY(std::min(scale, stageScale));
    tree->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    tree->setPosition(visibleOrigin.x, visibleOrigin.y + kBoxBottom + stageLayer->getPositionY());
    addChild(tree, kZForeground);
}

bool GameScene::addConnectToggle() {
    engine::MenuItemImage* disconnected =
        engine::MenuItemImage::create("btn_play_discon.png", "btn_play_discon_pressed.png");
    engine::MenuItemImage* connected = engine::MenuItemImage::create("btn_play_con.png", "btn_play_con_pressed.png");
    // The item order fixes the indices used below: 0 is disconnected, 1 connected.
    connectToggle = engine::MenuItemToggle::createWithCallback([this](engine::Ref* sender) { connect(sender); },
                                                               disconnected, connected);
    if (!connectToggle) return false;
    connectToggle->setAnchorPoint(Vec2(1.f, 1.f));
    connectToggle->setPosition(visibleOrigin.x + visibleSize.width - 12.f, visibleOrigin.y + visibleSize.height - 20.f);
    connectToggle->setVisible(!inReview);
    engine::Menu* menu = engine::Menu::create(connectToggle);
    menu->setPosition(0, 0);
    addChild(menu, kZToggleMenu);
    // From here on this scene receives the piano's events.
    connectToggle->setSelectedIndex(BlePianoConnector::getInstance(this)->isConnected() ? 1 : 0);
    return true;
}

void GameScene::resetPlayFields() {
    gameState = kReady;
    elapsed = 0.0;
    score = 0;
    playIndex = 0;
    rowNoteIndex = 0;
    rowCount = 0;
    started = false;
    startTileY = kStartTileUnset;
    fadeBase = 0.5f;
    bricks.clear();
    notes.clear();
    // The columns of a new game: from the clock, or from the test seed when one is set.
    engine::Random::getInstance()->seedWithTime();
}

bool GameScene::addBoardWindow() {
    const float vw = visibleSize.width;
    engine::Sprite* stencil = engine::Sprite::create(kBoxPicture);
    boardWindow = engine::ClippingNode::create(stencil);
    if (!stencil || !boardWindow) return false;
    stencil->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    // The opening is 536 by 650 stage units whatever the picture's size; the 268 below is half
    // that width, which centres it.
    stencil->setScale(536.f / stencil->getContentSize().width, 650.f / stencil->getContentSize().height);
    stencil->setPosition(vw * 0.5f - 268.f, boxBaseY + 8.f);
    boardWindow->setAlphaThreshold(0.f);
    // Four columns by five rows: at vw 644 the width is 556, a cell is 135 and the height 675.
    boardWindow->setContentSize(Size(vw - 88.f, ((vw - 88.f) / 4.f - 4.f) * 5.f));
    boardWindow->addChild(viduvLayer);
    boardWindow->setPosition(visibleOrigin);
    stageLayer->addChild(boardWindow, kZBoardWindow);
    addChild(stageLayer, kZStage);
    return true;
}

void GameScene::addTouchListener() {
    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    if (mode == kModeClassic) {
        listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    } else {
        listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBeganStreet(t, e); };
        // Tied to the board layer here, so the listener's priority follows that layer's place in
        // the scene graph.
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, viduvLayer);
    }
}

void GameScene::reportUnplayableSong() {
    engine::log("GameScene: song %d (\"%s\") has no notes to play", songIndex, SongCatalogue::midiFileName(songIndex));
    TipsLayer* tips = TipsLayer::create();
    if (!tips) return;
    tips->setDelegate(this);
    tips->showTips("提示", "这首歌曲无法打开，请换一首试试", "确定", nullptr);
    addChild(tips, kZTips, kTagSongTips);
}

void GameScene::tipSelectBtn(int, int tag) {
    // Only the unplayable-song dialog has this scene as its delegate.
    if (tag == kTagSongTips) engine::Director::getInstance()->popScene();
}

void GameScene::resetInReview(bool flag) {
    inReview = flag;
    if (connectToggle) connectToggle->setVisible(!flag);
}

void GameScene::startGame() {
    addFirstLine(0);
    for (int i = 1; i < rowsOnBoard; ++i) addNormal(i, 0);
}

void GameScene::showStatus() {
    // Cells run in character code order from '.', so '/' is the second and '0' the third. The
    // clock text keeps to these characters and the other digits.
    statusLabel = engine::LabelAtlas::create(mode == kModeClassic ? "0/00" : "0", kStatusAtlas, kStatusCellWidth,
                                             kStatusCellHeight, '.');
    if (!statusLabel) return;
    statusLabel->setAnchorPoint(Vec2(0.f, 0.5f));
    statusLabel->setPosition(visibleOrigin.x + 12.f, visibleOrigin.y + visibleSize.height - 56.f);
    addChild(statusLabel, kZStatus);
}

// Time counts in every state, and retired tiles are cleared before the state check, so neither
// waits for play to begin. While playing, classic mode refreshes the clock and speed mode looks
// for a missed row.
void GameScene::update(float dt) {
    elapsed += static_cast<double>(dt);
    removeRetiredTilesBelowWindow();
    if (gameState != kPlaying) return;
    if (mode == kModeClassic) {
        if (!statusLabel) return;
        const int s = static_cast<int>(elapsed);
        char text[32];
        std::snprintf(text, sizeof text, "%d/%02d", s / 60, s % 60);
        statusLabel->setString(text);
        statusLabel->setAnchorPoint(Vec2(0.f, 0.5f));
        statusLabel->setPosition(visibleOrigin.x + 12.f, visibleOrigin.y + visibleSize.height - 56.f);
        return;
    }
    if (bricks.empty()) return;
    // Tiles are kept lowest row first, so the first one stands for the whole bottom row.
    ViduvSprite* lowest = bricks[0];
    const Vec2 world = viduvLayer->convertToWorldSpace(lowest->getPosition());
    const float y = stageLayer->convertToNodeSpace(world).y;
    engine::log("%f", y);
    // The board window sits at the visible origin of the stage: the line is
    // a height above the window's own origin.
    if (y - visibleOrigin.y >= boxBaseY - 57.f) return;
    // The lowest row has slipped out under the bottom line.
    unscheduleUpdate();
    // The scroll must end first, or it would go on pulling the board down against the move back
    // up.
    viduvLayer->stopActionByTag(kTagScroll);
    viduvLayer->runAction(engine::MoveBy::create(0.1, Vec2(0, kRowHeight)));
    for (std::size_t i = 0; i < 4 && i < bricks.size(); ++i) {
        ViduvSprite* tile = bricks[i];
        tile->setColor(ViduvSprite::isDecoy(tile->getColor()) ? ViduvSprite::kCatLost : ViduvSprite::kMouseLost);
    }
    // With updates stopped above, this branch cannot start a second ending. The state stays
    // kPlaying during the delay, as stopTimer shows a result only in that state; 0.2 s leaves time
    // for the 0.1 s lift.
    lowest->runAction(engine::Sequence::create(engine::DelayTime::create(0.2),
                                               engine::CallFunc::create([this] { stopTimer(); })));
}

void GameScene::viduvDownTime() {
    // The ease raises the elapsed share of time to the power 1.4, so the board speeds up smoothly:
    // about 44 units down after 1 s and 1,090 after 10 s. The huge duration and distance keep the
    // move from running out during a game.
    auto* scroll = engine::EaseIn::create(engine::MoveBy::create(800000.0, Vec2(0, -8000000000.f)), 1.4);
    scroll->setTag(kTagScroll);
    viduvLayer->runAction(scroll);
    changeSpeed();
    addDown();
}

// Shrinks by half a percent a call: 0.5 becomes 0.4975, then about 0.495, so it nears zero without
// turning negative.
void GameScene::changeSpeed() { fadeBase = static_cast<float>(static_cast<double>(fadeBase) * 0.995); }

// Lights and music are handled on every call; the state check then stops a later call from adding
// a second result layer. Speed mode passes true where classic passes completed, so its score
// counts however the game ended.
void GameScene::stopTimer() {
    BlePianoConnector::getInstance()->writeAllLightOn(false);
    engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    if (gameState != kPlaying) return;
    gameState = kOver;
    if (mode == kModeClassic) {
        // A record of 0 seconds would read as none: a finished song takes at least 1.
        const int seconds = static_cast<int>(elapsed);
        scoreLayer = ScoreLayer::createLayer(mode, SongCatalogue::midiFileName(songIndex),
                                             completed ? std::max(seconds, 1) : seconds, completed, this);
    } else {
        // Classic mode leaves its update scheduled; there the kOver state makes it return before
        // the clock text changes.
        unscheduleUpdate();
        scoreLayer = ScoreLayer::createLayer(mode, SongCatalogue::midiFileName(songIndex), score, true, this);
    }
    if (scoreLayer) addChild(scoreLayer, kZResult);
}

// The game and its result layer show a score the same way.
std::string GameScene::formatScore(int n) { return ScoreLayer::formatScore(n); }

void GameScene::onRestartButton() {
    // stopTimer resumed the music, so it is paused again for the new game. If no scene can be
    // built, the present one stays.
    engine::AudioEngine::getInstance()->pauseBackgroundMusic();
    // The new game makes itself the piano's delegate while it is built,
    // before this one goes.
    if (engine::Scene* next = createScene(mode, songIndex, inReview))
        engine::Director::getInstance()->replaceScene(next);
}

void GameScene::onHomeButton() {
    if (scoreLayer) {
        scoreLayer->removeFromParentAndCleanup(true);
        // Removal may free the layer, so the pointer is cleared before getScoreLayer can hand it
        // out again.
        scoreLayer = nullptr;
    }
    engine::Director::getInstance()->popScene();
}
