/*
 * Puts up a modal veil with a stretched board in the middle. create runs initWithBackground, which
 * makes the veil, then the touch listener tied to the layer, then the board; a missing board does
 * not make it fail. menuCloseCallback ends the popup.
 */
#include "ui/PopLayer.h"

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/platform/Director.h"
#include "engine/scene/Scale9Sprite.h"

using engine::Rect;
using engine::Size;

namespace {

const engine::Color4B kVeil{0, 0, 0, 128};
const Rect kBoardRect{0, 0, 519, 636};
// The stretchable centre is a single point at (259, 556). The board keeps its width of 519, and
// the 80 extra points of height (636 to 716) all come from that one row, so the parts on either
// side of it keep their size.
const Rect kBoardCentre{259, 556, 1, 1};
const Size kBoardSize{519, 716};

}  // namespace

PopLayer* PopLayer::create(const char* backgroundImage) {
    auto* layer = new PopLayer();
    if (!layer->initWithBackground(backgroundImage)) {
        layer->release();
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool PopLayer::initWithBackground(const char* backgroundImage) {
    engine::Director* director = engine::Director::getInstance();
    visibleSize_ = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    if (!engine::LayerColor::initWithColor(kVeil)) return false;

    touchListener_ = engine::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    touchListener_->onTouchMoved = [](engine::Touch*, engine::Event*) {};
    touchListener_->onTouchEnded = [](engine::Touch*, engine::Event*) {};
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);

    board_ = engine::Scale9Sprite::create(backgroundImage != nullptr ? backgroundImage : "", kBoardRect, kBoardCentre);
    if (board_ != nullptr) {
        board_->setPreferredSize(kBoardSize);
        const float windowHeight = director->getWinSize().height;
        // Shrinks the board where the visible area is lower than the window: 640 of 720 gives
        // 0.889. The test avoids a division by zero.
        if (windowHeight > 0) board_->setScale(visibleSize_.height / windowHeight);
        board_->setPosition(origin.x + visibleSize_.width / 2, origin.y + visibleSize_.height / 2);
        addChild(board_);
    }
    return true;
}

void PopLayer::setTitle(const char*, int) {}
void PopLayer::setContentText(const char*, int, int, int) {}
void PopLayer::addButton(const char*, const char*, const char*, int) {}
void PopLayer::setCallbackFunc(engine::Ref*, NodeCallback) {}

void PopLayer::menuCloseCallback(engine::Ref*) { removeFromParentAndCleanup(true); }
