/*
 * Feeds simulated input to whichever game is running. The scheduler calls step, which checks the
 * pace and the game's state, looks the game up afresh so that a replaced scene is picked up, and
 * lets playOnce send one touch or piano press. A step that cannot play keeps the accumulated time,
 * so the note follows as soon as it can.
 */
#include "game/GameAutoplayer.h"

#include "engine/event/Scheduler.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "game/GameScene.h"
#include "piano/BlePianoConnector.h"

namespace {

constexpr int kTouchId = 7;

}  // namespace

GameAutoplayer::GameAutoplayer(Input input, double interval) : input_(input), interval_(interval) {}

// The scheduled callback captures this, so it must be gone before the object is.
GameAutoplayer::~GameAutoplayer() { stop(); }

void GameAutoplayer::start() {
    if (running_) return;
    running_ = true;
    engine::Director::getInstance()->getScheduler()->scheduleUpdate(this, 0, false,
                                                                    [this](double dt) { step(dt); });
}

void GameAutoplayer::stop() {
    if (!running_) return;
    running_ = false;
    engine::Director::getInstance()->getScheduler()->unscheduleUpdate(this);
}

GameScene* GameAutoplayer::runningGame() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    for (engine::Node* child : scene->getChildren())
        if (auto* game = dynamic_cast<GameScene*>(child)) return game;
    return nullptr;
}

void GameAutoplayer::step(double dt) {
    sinceLast_ += dt;
    // The small tolerance absorbs rounding in the summed frame times, so ten steps of 0.1 count as
    // a full second.
    if (sinceLast_ + 1e-9 < interval_) return;
    GameScene* game = runningGame();
    if (!game || !game->isPlayable() || game->getGameState() == GameScene::kOver || game->isTouchLocked()) return;
    if (playOnce(game)) {
        sinceLast_ = 0.0;
        ++notesPlayed_;
    }
}

bool GameAutoplayer::playOnce(GameScene* game) {
    const auto& bricks = game->getBricks();
    ViduvSprite* target = nullptr;
    // The first four bricks are the lowest row; were several targets among them, the last would
    // win.
    for (std::size_t i = 0; i < 4 && i < bricks.size(); ++i)
        if (ViduvSprite::isTarget(bricks[i]->getColor())) target = bricks[i];
    if (!target || target->getParent() != game->getViduvLayer()) return false;
    const engine::Vec2 world = game->getViduvLayer()->convertToWorldSpace(target->getPosition());
    // A player plays what shows: in speed mode rows come into the window from above.
    if (!game->getBoardWindow()->isPointVisible(world)) return false;

    if (input_ == Input::Piano) {
        engine::Sprite* lit = game->getLitKey();
        if (!lit) return false;
        // The command is the key's tag plus one: tag 4 sends 5.
        BlePianoConnector::getInstance()->pianoCommand(static_cast<unsigned>(lit->getTag() + 1), 0, 1);
        return true;
    }
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* view = director->getOpenGLView();
    if (!view) return false;
    const engine::Vec2 window = director->convertToUI(world);
    view->handleTouchesBegin(kTouchId, window.x, window.y);
    // The end follows in the same step, so the touch is not held down into the next note.
    view->handleTouchesEnd(kTouchId, window.x, window.y);
    return true;
}
