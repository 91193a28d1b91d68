/*
 * Holds the state and callback that the item subclasses build on; their overrides call these
 * versions to change the flags, then adjust what is shown.
 */
#include "engine/scene/MenuItem.h"

namespace engine {

MenuItem* MenuItem::create(const MenuCallback& callback) {
    auto* item = new MenuItem();
    if (!item->initWithCallback(callback)) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItem::init() { return initWithCallback(nullptr); }

bool MenuItem::initWithCallback(const MenuCallback& callback) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // Sets the fields directly, not through the virtual setters, so no subclass override runs
    // during this init.
    callback_ = callback;
    enabled_ = true;
    selected_ = false;
    return true;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove this item (and its menu) from the tree.
    retain();
    // Calls a copy, so a callback that uses setCallback on this item does not destroy the function
    // being run.
    MenuCallback callback = callback_;
    callback(this);
    release();
}

void MenuItem::selected() { selected_ = true; }

void MenuItem::unselected() { selected_ = false; }

void MenuItem::setEnabled(bool enabled) { enabled_ = enabled; }

}  // namespace engine
