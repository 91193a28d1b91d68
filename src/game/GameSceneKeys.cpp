// GameScene: the two-octave key strip under the board and the key lights,
// on the strip and on a connected piano.

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "game/GameScene.h"
#include "game/isKeyWhite.h"
#include "piano/BlePianoConnector.h"

using engine::Vec2;

namespace {

// Fourteen white keys of this width make up the 644 that addPianoKeyLayer centres on the screen.
constexpr float kKeyPitch = 46.f;
constexpr float kKeyTop = 99.f;
// Semitones above C, in the same order as kLetters, so one index gives both a key's tag and its
// letter.
constexpr int kWhiteOffsets[7] = {0, 2, 4, 5, 7, 9, 11};
constexpr int kBlackOffsets[5] = {1, 3, 6, 8, 10};
constexpr const char* kLetters[7] = {"c", "d", "e", "f", "g", "a", "b"};

const char* plainPicture(bool white) { return white ? "pic_qinjianbai.png" : "pic_qinjianhei.png"; }
const char* litPicture(bool white) { return white ? "pic_qinjianbai_tishi_1.png" : "pic_qinjianhei_tishi_1.png"; }
const char* markerPicture(bool white) { return white ? "pic_qinjianbai_tishi_2.png" : "pic_qinjianhei_tishi_2.png"; }

engine::Label* keyLabel(const char* text, float fontSize, float x, float y) {
    engine::Label* label = engine::Label::createWithSystemFont(text, "Arial", fontSize);
    label->setTextColor(engine::Color4B(engine::Color3B::GRAY, 255));
    label->setPosition(x, y);
    return label;
}

}  // namespace

// Tags each key with its semitone distance from the strip's lowest C, 0 to 23, and lightOnKey and
// lightNextOnKey find keys by that tag. The octave digits depend on minNote, so loadMusic has to
// run first.
void GameScene::addPianoKeyLayer() {
    keyLayer = engine::Layer::create();
    keyLayer->setPosition(visibleOrigin);
    stageLayer->addChild(keyLayer, kZKeyStrip, kTagKeyStrip);
    const float left = (visibleSize.width - 644.f) * 0.5f;

    for (int i = 0; i < 14; ++i) {
        engine::Sprite* key = engine::Sprite::create(plainPicture(true));
        if (!key) continue;
        key->setAnchorPoint(Vec2(0.5f, 1.f));
        key->setPosition(left + kKeyPitch * (static_cast<float>(i) + 0.5f), kKeyTop);
        // For i = 9, the second E, offset 4 plus 12 gives tag 16.
        key->setTag(kWhiteOffsets[i % 7] + (i > 6 ? 12 : 0));
        keyLayer->addChild(key);
        const engine::Size size = key->getContentSize();
        key->addChild(keyLabel(kLetters[i % 7], 18.f, size.width * 0.5f, size.height * 0.2f), kZKeyLabel);
        const char* octave = i <= 6 ? (minNote == 48 ? "" : "1") : (minNote <= 48 ? "1" : "2");
        key->addChild(keyLabel(octave, 12.f, size.width * 0.65f, size.height * 0.3f), kZKeyLabel);
    }
    for (int j = 0; j < 10; ++j) {
        engine::Sprite* key = engine::Sprite::create(plainPicture(false));
        if (!key) continue;
        // Counts white-key edges from the left and skips those without a black key, E to F and B
        // to C. j = 2 gives 3 + 0 + 1 = 4, the edge between F and G; j = 7 gives 3 + 7 + 1 = 11,
        // the same edge an octave up.
        const int slot = j % 5 + 1 + (j >= 5 ? 7 : 0) + (j % 5 >= 2 ? 1 : 0);
        key->setAnchorPoint(Vec2(0.5f, 1.f));
        key->setPosition(left + kKeyPitch * static_cast<float>(slot), kKeyTop);
        key->setTag(kBlackOffsets[j % 5] + (j > 4 ? 12 : 0));
        keyLayer->addChild(key);
    }
}

namespace {

// Strip key index of a note: its distance above the strip's lowest C, by octaves onto 0 to 23.
int keyIndexOf(int note, int minNote) {
    // The remainder keeps the sign of the difference: note 50 with minNote 60 gives -10, which
    // becomes key 14 on the next line.
    const int index = (note - minNote) % GameScene::kKeyCount;
    return index < 0 ? index + GameScene::kKeyCount : index;
}

}  // namespace

// Moves the light to the note's key. The piano is written first, so it gets its light even when
// there is no strip. The on flag reaches the piano alone; the strip key takes its lit picture
// either way.
void GameScene::lightOnKey(int note, bool on) {
    BlePianoConnector* connector = BlePianoConnector::getInstance(this);
    connector->writeAllLightOn(false);
    const int t = keyIndexOf(note, minNote);
    // Piano keys count from 1 and strip tags from 0; onCommand takes the 1 off again.
    if (connector->isConnected()) connector->writeLightOn(static_cast<unsigned>(t + 1), on);
    if (!keyLayer) return;
    auto* key = dynamic_cast<engine::Sprite*>(keyLayer->getChildByTag(t));
    if (!key) return;
    key->removeChildByTag(kTagKeyMarker, true);
    key->setTexture(litPicture(isKeyWhite(t % 12)));
    // Without the litKey != key test, a repeated note would lose the lit picture it was just
    // given.
    if (litKey && litKey != key) litKey->setTexture(plainPicture(isKeyWhite(litKey->getTag() % 12)));
    litKey = key;
}

// Call it after lightOnKey: the comparison with litKey decides between the half and the whole
// marker.
void GameScene::lightNextOnKey(int note) {
    if (!keyLayer) return;
    const int t = keyIndexOf(note, minNote);
    auto* key = dynamic_cast<engine::Sprite*>(keyLayer->getChildByTag(t));
    if (!key) return;
    const char* picture = markerPicture(isKeyWhite(t % 12));
    if (nextKey) nextKey->removeChildByTag(kTagKeyMarker, true);
    nextKey = key;
    const engine::Size size = key->getContentSize();
    engine::Sprite* marker = nullptr;
    if (key == litKey) {
        // The same key twice in a row: the lit picture below, the marker's upper half above.
        marker = engine::Sprite::create(picture, engine::Rect(0, 0, size.width, size.height * 0.5f));
        // Anchored by its bottom edge at the key's centre, the half picture leaves the lower half
        // of the lit key visible.
        if (marker) marker->setAnchorPoint(Vec2(0.5f, 0.f));
    } else {
        marker = engine::Sprite::create(picture);
    }
    key->removeChildByTag(kTagKeyMarker, true);
    if (!marker) return;
    marker->setPosition(size.width * 0.5f, size.height * 0.5f);
    key->addChild(marker, kZKeyMarker, kTagKeyMarker);
}

void GameScene::writeLightPress(bool on) {
    // The hook for a press light on the piano; the piano has none to drive yet.
    (void)on;
}

// --- the back key -----------------------------------------------------------

void GameScene::listenForBackKey() {
    engine::EventListenerKeyboard* keys = engine::EventListenerKeyboard::create();
    keys->onKeyReleased = [this](engine::EventKeyboard::KeyCode code, engine::Event* event) {
        if (code != engine::EventKeyboard::KeyCode::KEY_BACK) return;
        event->stopPropagation();
        // Already on its way home: a second press is not one more level.
        if (engine::Director::getInstance()->isSceneChangePending()) return;
        goBackHome();
    };
    // The listener has the scene as its target, so removeEventListenersForTarget(this) in the loss
    // paths takes it away too.
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}

void GameScene::goBackHome() {
    // A game that is already over has done its own shutdown, so it goes straight to onHomeButton.
    if (gameState != kOver) {
        // Abandoned: no result, no record, nothing more plays or lights.
        gameState = kOver;
        touchLocked = true;
        unscheduleUpdate();
        // This also cancels the delayed stopTimer that loseByPianoKey leaves running on the board
        // layer.
        if (viduvLayer) viduvLayer->stopAllActions();
        BlePianoConnector::getInstance()->writeAllLightOn(false);
        engine::AudioEngine::getInstance()->resumeBackgroundMusic();
    }
    onHomeButton();
}
