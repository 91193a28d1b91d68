/*
 * Turns one finger's touch into select, unselect and activate calls on child items. The listener
 * made in initWithArray forwards to the four touch handlers, which share state_ and selectedItem_:
 * began moves from WAITING to TRACKING_TOUCH, moved changes the selection, and ended, cancelled or
 * onExit return to WAITING. A handler called out of that order returns without effect.
 */
#include "engine/scene/Menu.h"

#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListenerTouchOneByOne.h"
#include "engine/event/Touch.h"
#include "engine/platform/Director.h"

namespace engine {

Menu* Menu::createWithArray(const Vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        menu->release();
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

Menu* Menu::createWithItem(MenuItem* item) { return createWithArray(Vector<MenuItem*>{item}); }

Menu::~Menu() {
    if (selectedItem_) selectedItem_->release();
    if (touchListener_) touchListener_->release();
}

bool Menu::init() { return initWithArray(Vector<MenuItem*>()); }

bool Menu::initWithArray(const Vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    enabled_ = true;
    const Size winSize = Director::getInstance()->getWinSize();
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setContentSize(winSize);
    setPosition(winSize.width / 2, winSize.height / 2);
    int z = 0;
    // Later items get higher z-orders: three items get 0, 1 and 2, and where they overlap the
    // third is meant to win the touch.
    for (MenuItem* item : items) addChild(item, z++);
    setSelectedItem(nullptr);
    state_ = State::WAITING;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);

    // Made only when there is none, so a repeated init does not register a second listener. The
    // menu holds its own reference, and the lambdas call the virtual handlers, so subclass
    // overrides run.
    if (!touchListener_) {
        touchListener_ = EventListenerTouchOneByOne::create();
        touchListener_->retain();
        touchListener_->setSwallowTouches(true);
        touchListener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        touchListener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        touchListener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        touchListener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
    }
    return true;
}

// Call it after initWithArray, since an init that finds touchListener_ null makes a new listener.
// A second call does nothing.
void Menu::removeDefaultTouchListener() {
    if (!touchListener_) return;
    getEventDispatcher()->removeEventListener(touchListener_);
    touchListener_->release();
    touchListener_ = nullptr;
}

void Menu::setSwallowTouches(bool swallow) {
    if (touchListener_) touchListener_->setSwallowTouches(swallow);
}

void Menu::setSelectedItem(MenuItem* item) { assignRetained(selectedItem_, item); }

MenuItem* Menu::getItemForTouch(Touch* touch) const {
    if (!touch) return nullptr;
    const Vec2 location = touch->getLocation();
    const auto& children = getChildren().raw();
    // Walks the children backwards so that the last one, in front, is tested first; children that
    // are not menu items are passed over.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->hitTest(location)) return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // While one finger is tracked the state is not WAITING, so a second finger is refused.
    if (state_ != State::WAITING || !enabled_ || !isVisibleInTree()) return false;
    MenuItem* item = getItemForTouch(touch);
    if (!item) return false;
    setSelectedItem(item);
    state_ = State::TRACKING_TOUCH;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (state_ != State::TRACKING_TOUCH) return;
    MenuItem* item = getItemForTouch(touch);
    // Also true when both are null, as while the finger stays off every item. The state remains
    // TRACKING_TOUCH, so sliding back onto an item selects it again.
    if (item == selectedItem_) return;
    if (selectedItem_) selectedItem_->unselected();
    setSelectedItem(item);
    if (item) item->selected();
}

void Menu::onTouchEnded(Touch*, Event*) {
    if (state_ != State::TRACKING_TOUCH) return;
    // State and selection are cleared before any item code runs, so if the callback takes the menu
    // off the stage, onExit finds no touch to drop.
    state_ = State::WAITING;
    MenuItem* item = selectedItem_;
    selectedItem_ = nullptr;  // our reference moves to `item`
    if (!item) return;
    // The callback may remove the item or this menu; both stay alive until it returns.
    retain();
    item->unselected();
    // An item taken out of the menu during the touch is unselected but not activated.
    if (item->getParent() == this) item->activate();
    item->release();
    release();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (state_ != State::TRACKING_TOUCH) return;
    state_ = State::WAITING;
    if (selectedItem_) selectedItem_->unselected();
    setSelectedItem(nullptr);
}

// Without the reset, a menu that left during a touch would still be tracking when shown again and
// would refuse new touches.
void Menu::onExit() {
    if (state_ == State::TRACKING_TOUCH) {
        if (selectedItem_) selectedItem_->unselected();
        setSelectedItem(nullptr);
        state_ = State::WAITING;
    }
    Layer::onExit();
}

}  // namespace engine
