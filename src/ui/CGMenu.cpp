/*
 * A menu that reacts to taps yet lets the same touch travel on to other listeners, so a drag that
 * starts on an item can also move what lies around it. The start point saved when a touch begins
 * is compared with its end to tell a tap from a drag. The visible rectangle decides which touches
 * may begin and which moves are passed to the standard menu.
 */
#include "ui/CGMenu.h"

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/NotificationCenter.h"
#include "engine/event/Touch.h"

CGMenu* CGMenu::createWithArray(const engine::Vector<engine::MenuItem*>& items) {
    auto* menu = new CGMenu();
    if (!menu->initWithArray(items)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool CGMenu::initWithArray(const engine::Vector<engine::MenuItem*>& items) {
    if (!engine::Menu::initWithArray(items)) return false;
    // The standard menu's listener swallows what it claims; this one must not.
    removeDefaultTouchListener();
    addPassingListener();
    engine::NotificationCenter::getInstance()->addObserver(this, &CGMenu::bleConnect, "bleConnect", nullptr);
    return true;
}

engine::EventListenerTouchOneByOne* CGMenu::addPassingListener() {
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchCancelled(t, e); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    return listener;
}

// Each call adds one more listener and leaves the earlier ones in place.
void CGMenu::setVisibleRect(const engine::Rect& rect) {
    visibleRect_ = rect;
    // A second listener with the same handlers: the standard menu claims a
    // touch once (it must be waiting), so the one that comes second sees
    // the menu tracking already and declines.
    engine::EventListenerTouchOneByOne* listener = addPassingListener();
    getEventDispatcher()->setPriority(listener, 0);
}

void CGMenu::removeFromParent() {
    // Observers are removed first, because the base call may drop the last reference to this menu.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    engine::Menu::removeFromParent();
}

void CGMenu::bleConnect(engine::Ref*) {}

bool CGMenu::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    touchStart_ = touch->getLocation();
    // The rectangle is compared with the touch's location as it comes, without conversion, so it
    // must be given in that same coordinate space.
    if (!visibleRect_.containsPoint(touchStart_)) {
        tracking_ = false;
        return false;
    }
    tracking_ = true;
    return engine::Menu::onTouchBegan(touch, event);
}

void CGMenu::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    // Moves outside the rectangle are ignored, not treated as a cancel; the end of the touch still
    // decides.
    if (!tracking_ || !visibleRect_.containsPoint(touch->getLocation())) return;
    setState(State::TRACKING_TOUCH);
    engine::Menu::onTouchMoved(touch, event);
}

void CGMenu::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    tracking_ = false;
    // Only the straight distance from start to end counts, so a finger that wanders off and
    // returns close to its start still taps. Anything longer reaches the base as a cancel;
    // otherwise dragging a banner to turn the page would also open its link.
    if (touch->getLocation().distance(touchStart_) < kTapDistance) engine::Menu::onTouchEnded(touch, event);
    else engine::Menu::onTouchCancelled(touch, event);
}

void CGMenu::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    tracking_ = false;
    engine::Menu::onTouchCancelled(touch, event);
}
