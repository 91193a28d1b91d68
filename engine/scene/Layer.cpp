/*
 * Gives a node the window's size, taken once at init, and handlers for touches and keys that do
 * nothing until overridden. Key events reach the handlers through a listener that is created when
 * the keypad is enabled and removed when it is disabled.
 */
#include "engine/scene/Layer.h"

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerKeyboard.h"
#include "engine/platform/Director.h"

namespace engine {

Layer* Layer::create() {
    auto* layer = new Layer();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool Layer::init() {
    if (!Node::init()) return false;
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::~Layer() {
    // The dispatcher lets go of the listener when the node goes (Node::~Node).
    if (keypadListener_) keypadListener_->release();
}

bool Layer::onTouchBegan(Touch*, Event*) { return false; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

void Layer::setKeypadEnabled(bool enabled) {
    if (enabled == isKeypadEnabled()) return;
    if (enabled) {
        keypadListener_ = EventListenerKeyboard::create();
        // This own reference keeps the pointer valid for the later removal; disabling or the
        // destructor releases it.
        keypadListener_->retain();
        // The lambdas hold a bare this and call the virtual handlers, so a subclass's overrides
        // receive the keys.
        keypadListener_->onKeyPressed = [this](EventKeyboard::KeyCode key, Event* e) { onKeyPressed(key, e); };
        keypadListener_->onKeyReleased = [this](EventKeyboard::KeyCode key, Event* e) { onKeyReleased(key, e); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(keypadListener_, this);
    } else {
        // Removal comes before the release, while the listener is surely alive.
        getEventDispatcher()->removeEventListener(keypadListener_);
        keypadListener_->release();
        keypadListener_ = nullptr;
    }
}

}  // namespace engine
