// GameScene: play from a connected piano, its link events and the toggle.

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/scene/MenuItemToggle.h"
#include "engine/scene/Sprite.h"
#include "game/GameHost.h"
#include "game/GameScene.h"
#include "piano/BlePianoConnector.h"
#include "ui/TipsLayer.h"

// Turns piano commands into play: a press of the lit key plays the lowest target, another key may
// lose, and two further commands change the volume. The outcomes are the same methods that touch
// play uses, except for loseByPianoKey.
void GameScene::onCommand(unsigned command, unsigned value, unsigned state) {
    (void)value;
    engine::log("GameScene::onCommand");
    // Keys 24 apart are the same strip key.
    const bool litKeyPressed = litKey && (command - 1u) % kKeyCount == static_cast<unsigned>(litKey->getTag());
    if (gameState == kReady) {
        // Before play starts, a command that doesn't match the lit key is dropped here, so a wrong
        // first key costs nothing.
        if (!litKeyPressed) return;
        gameState = kPlaying;
    }
    // Every loss sets touchLocked, which keeps further keys out during the 0.2 s before the
    // result.
    if (gameState != kPlaying || touchLocked) return;

    if (command >= 1 && command <= BlePiano::kLastKeyCommand && state != 0) {
        if (litKeyPressed) {
            ViduvSprite* tile = lowestTarget();
            if (!tile) return;
            // recolourRow needs the tile's index to find its row, and the index holds only until
            // the row is retired.
            const long entry = bricks.getIndex(tile);
            const int color = tile->getColor();
            if (mode != kModeClassic) {
                if (color == ViduvSprite::kStartTile) playSpeedStart(tile, entry);
                else playSpeedCorrect(tile, entry);
                return;
            }
            if (((color == ViduvSprite::kMouse && started) || (color == ViduvSprite::kStartTile && !started)) &&
                gameState != kOver)
                playClassicCorrect(tile, entry);
            checkClassicCompleted();
            return;
        }
        // In classic mode a wrong key counts only once the start tile has been played; in speed
        // mode it loses as soon as play is on.
        if (mode == kModeClassic ? started : gameState != kOver) loseByPianoKey();
        return;
    }
    if (command == BlePiano::kModeCommand) GameHost::getInstance()->changeVolume(false);
    else if (command == BlePiano::kSelectCommand) GameHost::getInstance()->changeVolume(true);
}

// No tile was touched, so the whole lowest row takes its loss colours and the ending runs on the
// board layer.
void GameScene::loseByPianoKey() {
    recolourRow(0, false, false);
    touchLocked = true;
    // Has to come before runLossEnding, or it would remove the delay that leads to stopTimer.
    engine::Director::getInstance()->getActionManager()->removeAllActions();
    viduvLayer->stopAllActions();
    engine::AudioEngine::getInstance()->playEffect("error.mp3", false, 1.0f, 0.0f, 1.0f);
    writeLightPress(false);
    unscheduleUpdate();
    vibrate(200);
    getEventDispatcher()->removeEventListenersForTarget(this);
    completed = false;
    runLossEnding(viduvLayer);
}

void GameScene::showConnectionState() {
    if (connectToggle) connectToggle->setSelectedIndex(BlePianoConnector::getInstance()->isConnected() ? 1 : 0);
}

// Lights the note due now and marks the one after it, so a piano linked in mid-game shows the
// current state. With no target in the lowest row or playIndex outside the song, only the toggle
// is updated.
void GameScene::onConnected() {
    if (lowestTarget() && playIndex >= 0 && static_cast<std::size_t>(playIndex) < notes.size()) {
        lightOnKey(moveIntoRange(notes[static_cast<std::size_t>(playIndex)]), true);
        if (static_cast<std::size_t>(playIndex) + 1 < notes.size())
            lightNextOnKey(notes[static_cast<std::size_t>(playIndex) + 1]->getNote());
    }
    showConnectionState();
}

void GameScene::onResume() { onConnected(); }

void GameScene::onPause() { showConnectionState(); }

void GameScene::onDisconnected(BlePianoErrorType error) {
    if (error == BLE_PIANO_ERROR_NO_BLE) {
        if (TipsLayer* tips = TipsLayer::create()) {
            tips->showTips("提示", BlePiano::kNoBleTip, "确定", nullptr);
            addChild(tips, kZTips, kTagTips);
        }
    }
    // An earlier tip is removed first, so repeated failed attempts don't stack tips on each other.
    if (error == BLE_PIANO_ERROR_NO_KEYBOARD) {
        // The desktop found no MIDI keyboard to open: say what to check.
        removeChildByTag(kTagTips, true);
        if (TipsLayer* tips = TipsLayer::create()) {
            tips->showTips(BlePiano::kNoKeyboardTitle, BlePiano::kNoKeyboardTip, "确定", nullptr);
            addChild(tips, kZTips, kTagTips);
        }
    }
    showConnectionState();
}

void GameScene::connect(engine::Ref*) {
    // The toggle has switched itself already; only link events may change it.
    BlePianoConnector* connector = BlePianoConnector::getInstance(this);
    // Puts the toggle back to the real link state before the attempt; onConnected or
    // onDisconnected sets it afterwards.
    if (connectToggle) connectToggle->setSelectedIndex(connector->isConnected() ? 1 : 0);
    connector->start();
}
