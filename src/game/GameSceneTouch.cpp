// GameScene: touch play in both modes, and the outcomes that piano keys share.

#include <cstdio>

#include "engine/action/Actions.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/ParticleSystem.h"
#include "game/GameHost.h"
#include "game/GameScene.h"

using engine::Rect;
using engine::Vec2;

namespace {

constexpr int kVibration = 200;
constexpr int kStarKind = 101;

void playEffect(const char* name) { engine::AudioEngine::getInstance()->playEffect(name, false, 1.0f, 0.0f, 1.0f); }

// The tile's box with its height multiplied, the bottom edge kept.
Rect stretchedBox(const ViduvSprite* tile, float heightFactor) {
    Rect box = tile->getBoundingBox();
    // The origin is the bottom left corner, so the box grows upward: a tile 100 high with factor
    // 1.5 also accepts touches 50 above it. Where boxes overlap, the callers' search from entry 0
    // favours the lower row.
    box.size.height *= heightFactor;
    return box;
}

}  // namespace

// --- shared pieces ----------------------------------------------------------

void GameScene::addLightMark(ViduvSprite* tile, bool mouse) {
    engine::Sprite* mark = engine::Sprite::create(mouse ? "pic_mouse_light.png" : "pic_cat_light.png");
    if (!mark) return;
    const engine::Size size = tile->getContentSize();
    mark->setPosition(size.width * 0.5f, size.height * 0.5f);
    // As a child of the tile, the mark moves, fades and goes with it.
    tile->addChild(mark);
}

// Gives the row that holds entry its played or lost colours. Rows are blocks of four in bricks:
// entry 6 starts at 6 - 2 = 4 and covers 4 to 7. Pass skipEntry when the caller has already
// coloured that tile itself.
void GameScene::recolourRow(long entry, bool correct, bool skipEntry) {
    if (entry < 0) return;
    const long first = entry - entry % 4;
    for (long k = first; k < first + 4; ++k) {
        if (k >= static_cast<long>(bricks.size())) break;
        if (skipEntry && k == entry) continue;
        ViduvSprite* tile = bricks[static_cast<std::size_t>(k)];
        const bool decoy = ViduvSprite::isDecoy(tile->getColor());
        if (correct) tile->setColor(decoy ? ViduvSprite::kCatPlayed : ViduvSprite::kMousePlayed);
        else tile->setColor(decoy ? ViduvSprite::kCatLost : ViduvSprite::kMouseLost);
    }
}

// Relies on entries 0 to 3 being the lowest row, which holds as long as rows are added and retired
// four at a time. Returns null when that row has no target, as with a filler row.
ViduvSprite* GameScene::lowestTarget() const {
    for (std::size_t i = 0; i < 4 && i < bricks.size(); ++i) {
        if (ViduvSprite::isTarget(bricks[i]->getColor())) return bricks[i];
    }
    return nullptr;
}

// Looks at the lowest row, so call it after the played row has left bricks and playIndex has moved
// on. Filler rows hold no kMouse tile and light nothing.
void GameScene::lightNextKey() {
    bool target = false;
    for (std::size_t i = 0; i < 4 && i < bricks.size(); ++i)
        if (bricks[i]->getColor() == ViduvSprite::kMouse) target = true;
    // A short song's set-up rows can hold targets past its last note.
    if (!target || playIndex < 0 || static_cast<std::size_t>(playIndex) >= notes.size()) return;
    lightOnKey(moveIntoRange(notes[static_cast<std::size_t>(playIndex)]), true);
    if (static_cast<std::size_t>(playIndex) + 1 < notes.size())
        lightNextOnKey(notes[static_cast<std::size_t>(playIndex) + 1]->getNote());
}

void GameScene::playNote(const SoundSprite* record) {
    if (!record) return;
    char name[32];
    // Note 60 plays piano_60.mp3. The number is the record's current note, after moveIntoRange has
    // shifted it by octaves.
    std::snprintf(name, sizeof name, "piano_%d.mp3", record->getNote());
    playEffect(name);
}

// Leaves the loss colours visible for 0.2 s before stopTimer. The wait is an action on the node,
// so removing all actions after this call would cancel the ending.
void GameScene::runLossEnding(engine::Node* node) {
    if (!node) node = viduvLayer;
    node->runAction(engine::Sequence::create(engine::DelayTime::create(0.2),
                                             engine::CallFunc::create([this] { stopTimer(); })));
}

// Ending for a wrong touch in classic mode; the caller colours the tiles first. Unlike
// loseSpeedByTouch it leaves other running actions alone.
void GameScene::loseAfterWrongTouch(engine::Node* endingNode) {
    touchLocked = true;
    playEffect("error.mp3");
    writeLightPress(false);
    unscheduleUpdate();
    vibrate(kVibration);
    getEventDispatcher()->removeEventListenersForTarget(this);
    completed = false;
    runLossEnding(endingNode);
}

// Runs at the end of a retired tile's fade. The tile stays listed in retiredTiles until
// removeRetiredTilesBelowWindow finds it without a parent and drops it.
void GameScene::nodeFinished(engine::Node* node) {
    if (node) node->removeFromParent();
}

void GameScene::showStarParticleEffect(int, const Vec2& position) {
    engine::ParticleSystem* stars = engine::ParticleSystem::create("rat_star.plist");
    if (!stars) return;
    stars->setPositionType(engine::ParticleSystem::PositionType::RELATIVE);
    stars->setAutoRemoveOnFinish(true);
    stars->setPosition(position);
    // Added to the board layer because the position passed in is a tile's position in that layer;
    // the stars then move down with the board.
    viduvLayer->addChild(stars, kZStar);
}

void GameScene::vibrate(int value) { GameHost::getInstance()->vibrate(value); }

// --- classic mode -------------------------------------------------------------

bool GameScene::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (touchLocked) return true;
    // Any touch leaves kReady, even one that hits no tile; the started flag waits for the start
    // tile itself.
    if (gameState == kReady) gameState = kPlaying;
    if (notes.empty()) return true;
    const Vec2 location = touch->getLocation();
    const Vec2 point = viduvLayer->convertToNodeSpace(location);
    // The band from the bottom of the box to the top of its five rows is
    // measured in the board window, which the stage scales with the screen.
    const float bandY = boardWindow->convertToNodeSpace(location).y;
    // Without the band, a stretched box could accept a touch outside the visible rows. The point
    // moves with the board, so it can't serve for this test.
    const bool inBand = bandY >= boxBaseY && bandY <= boxBaseY + static_cast<float>(rowsOnBoard) * kRowHeight;

    long hit = -1;
    if (inBand) {
        for (std::size_t i = 0; i < bricks.size(); ++i) {
            if (stretchedBox(bricks[i], 1.5f).containsPoint(point)) {
                hit = static_cast<long>(i);
                break;
            }
        }
    }
    if (hit < 0) return true;

    ViduvSprite* tile = bricks[static_cast<std::size_t>(hit)];
    const int color = tile->getColor();
    if (hit < 4) {
        // Until the start tile is played, a touch on a decoy in the lowest row has no effect.
        if (ViduvSprite::isDecoy(color) && started && gameState != kOver) {
            addLightMark(tile, false);
            tile->setColor(ViduvSprite::kCatLost);
            recolourRow(hit, false, true);
            loseAfterWrongTouch(tile);
        } else if (((color == ViduvSprite::kMouse && started) || (color == ViduvSprite::kStartTile && !started)) &&
                   gameState != kOver) {
            playClassicCorrect(tile, hit);
        }
    } else if (started && lowestTarget()) {
        // A tile above the lowest row was touched while that row still has a target, so even a
        // mouse tile loses here: rows must be played from the bottom up.
        addLightMark(tile, !ViduvSprite::isCat(color));
        tile->setColor(ViduvSprite::isCat(color) ? ViduvSprite::kCatLost : ViduvSprite::kMouseLost);
        // Shows the row that should have been played in its loss colours as well.
        recolourRow(0, false, false);
        loseAfterWrongTouch(tile);
    }
    checkClassicCompleted();
    return true;
}

// Shared by touch and piano. The tile is coloured and its note played before onTouchDown takes the
// row out of bricks, since entry means nothing after that.
void GameScene::playClassicCorrect(ViduvSprite* tile, long entry) {
    addLightMark(tile, true);
    tile->setColor(ViduvSprite::kMousePlayed);
    recolourRow(entry, true, true);
    // From here on, decoys and higher rows count as mistakes.
    started = true;
    writeLightPress(false);
    if (static_cast<std::size_t>(playIndex) < notes.size()) playNote(notes[static_cast<std::size_t>(playIndex)]);
    playIndex += 1;
    showStarParticleEffect(kStarKind, tile->getPosition());
    if (playIndex <= lastNote()) writeLightPress(true);
    scheduleUpdate();
    // Must precede lightNextKey, which then finds the next row at entries 0 to 3.
    onTouchDown();
    lightNextKey();
}

// Each correct press adds one row, real or filler, so the row count also counts presses: with 5
// rows on the board and 20 notes, the song is complete at 25.
void GameScene::checkClassicCompleted() {
    if (rowCount != rowsOnBoard + static_cast<int>(notes.size()) || gameState == kOver) return;
    completed = true;
    // playClassicCorrect has counted one past the note just played; this goes back to it.
    playIndex -= 1;
    writeLightPress(false);
    // Adds one more row, so the row count no longer matches and the completion can't run twice.
    onTouchDown();
    stopTimer();
}

// Slides the board down one row in 0.1 s and adds a row at the top; addNormal drops the lowest row
// from bricks at the same time.
void GameScene::onTouchDown() {
    const Vec2 position = viduvLayer->getPosition();
    viduvLayer->runAction(engine::MoveTo::create(0.1, Vec2(position.x, position.y - kRowHeight)));
    // rowCount is also the index of the next row's note. With 20 notes and lastNote() at 19, a
    // count of 19 still adds the last real row, and 20 adds a filler.
    if (lastNote() < rowCount) addNormal(rowsOnBoard - 1, 10);
    else addNormal(rowsOnBoard - 1, 1);
}

// --- speed mode ---------------------------------------------------------------

bool GameScene::onTouchBeganStreet(engine::Touch* touch, engine::Event*) {
    if (gameState == kReady) gameState = kPlaying;
    const Vec2 point = viduvLayer->convertToNodeSpace(touch->getLocation());
    engine::log("endLocation1 %f %f", static_cast<double>(point.x), static_cast<double>(point.y));
    if (notes.empty()) return true;

    long hit = -1;
    // Only the lowest row is tested, so a touch on a higher row is ignored here instead of losing
    // as in classic mode.
    for (std::size_t i = 0; i < 4 && i < bricks.size(); ++i) {
        if (stretchedBox(bricks[i], 2.f).containsPoint(point)) {
            hit = static_cast<long>(i);
            break;
        }
    }
    if (hit < 0) return true;
    ViduvSprite* tile = bricks[static_cast<std::size_t>(hit)];
    const int color = tile->getColor();
    // startTileY doubles as the sign that play has begun: until playSpeedStart sets it, touches on
    // decoys do nothing.
    if (startTileY == kStartTileUnset) {
        if (color == ViduvSprite::kStartTile && gameState != kOver) playSpeedStart(tile, hit);
        return true;
    }
    if (ViduvSprite::isDecoy(color) && gameState != kOver) loseSpeedByTouch(tile, hit);
    else if (ViduvSprite::isTarget(color) && gameState != kOver) playSpeedCorrect(tile, hit);
    return true;
}

// Plays the first tile and sets the board moving. The row is recoloured before retireLowestRow
// because entry refers to bricks as it was; the tile itself stays on the layer, so its position
// can still be read.
void GameScene::playSpeedStart(ViduvSprite* tile, long entry) {
    addLightMark(tile, true);
    tile->setColor(ViduvSprite::kMousePlayed);
    recolourRow(entry, true, true);
    retireLowestRow(fadeBase + 3.f);
    showStarParticleEffect(kStarKind, tile->getPosition());
    startTileY = tile->getPositionY();
    score += 100;
    if (gameState == kPlaying && mode != kModeClassic && statusLabel) statusLabel->setString(formatScore(score));
    SoundSprite* record = notes[static_cast<std::size_t>(playIndex) % notes.size()];
    writeLightPress(false);
    playIndex += 1;
    // The melody starts again after its last note, and addDown wraps the notes of new rows in the
    // same way.
    if (playIndex > lastNote()) playIndex = 0;
    lightNextKey();
    writeLightPress(true);
    playNote(record);
    viduvDownTime();
    scheduleUpdate();
    // Each played row frees four entries, and the limit keeps bricks from growing past the set-up
    // size by more than a row.
    if (bricks.size() < kMaxBricks) addDown();
}

void GameScene::playSpeedCorrect(ViduvSprite* tile, long entry) {
    addLightMark(tile, true);
    tile->setColor(ViduvSprite::kMousePlayed);
    recolourRow(entry, true, true);
    showStarParticleEffect(kStarKind, tile->getPosition());
    score += 100;
    if (gameState == kPlaying && mode != kModeClassic && statusLabel) statusLabel->setString(std::to_string(score));
    // Fetched before playIndex moves on, so the sound belongs to the tile just played.
    SoundSprite* record = notes[static_cast<std::size_t>(playIndex) % notes.size()];
    writeLightPress(false);
    playIndex += 1;
    if (playIndex > lastNote()) playIndex = 0;
    writeLightPress(true);
    playNote(record);
    // Comes before lightNextKey, which reads the lowest row, and before the size test that decides
    // whether addDown refills the board.
    retireLowestRow(fadeBase + 3.f);
    lightNextKey();
    if (bricks.size() < kMaxBricks) addDown();
}

// Ends a speed game on a touched decoy: the touched tile is marked and the rest of its row shows
// the loss, including the target that was missed.
void GameScene::loseSpeedByTouch(ViduvSprite* tile, long entry) {
    // Locked as after a wrong key, so that no key in the 0.2 s before the
    // result plays the loss a second time.
    touchLocked = true;
    unscheduleUpdate();
    addLightMark(tile, false);
    tile->setColor(ViduvSprite::kCatLost);
    // The row's target, found before the row turns to its loss colours.
    engine::Node* target = nullptr;
    const long first = entry - entry % 4;
    for (long k = first; k < first + 4 && k < static_cast<long>(bricks.size()); ++k) {
        if (ViduvSprite::isTarget(bricks[static_cast<std::size_t>(k)]->getColor()))
            target = bricks[static_cast<std::size_t>(k)];
    }
    recolourRow(entry, false, true);
    writeLightPress(false);
    playEffect("error.mp3");
    // Stops fades and movement so the board stands still; it has to come before runLossEnding,
    // whose delay is itself an action.
    engine::Director::getInstance()->getActionManager()->removeAllActions();
    vibrate(kVibration);
    getEventDispatcher()->removeEventListenersForTarget(this);
    completed = false;
    // The ending runs on the missed target, or on the touched tile when the row has none.
    runLossEnding(target ? target : tile);
}
