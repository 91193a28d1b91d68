#pragma once
// A layer that holds menu items and drives them by touch. On touch began it
// looks for the front-most enabled, visible item under the finger (each item
// tested in its own box), selects it and claims the touch; it claims nothing
// when no such item is there, or when the menu is disabled or not visible.
// While the finger moves the selection follows it (unselected when the
// finger leaves the item, the item entered selected). On touch ended the
// selected item, if any, is unselected and activated (its callback runs with
// it as sender); on cancel it is only unselected.
//
// The menu's touch listener swallows what it claims (so nothing below gets a
// touch that pressed a button) and has the menu's scene-graph priority: a
// menu inside a dialog gets touches before the dialog and everything under
// it. A subclass that wants other listeners calls removeDefaultTouchListener()
// after initWithArray and may call the handlers below for the standard
// behaviour. Like the standard layer the menu covers the window (content size
// = window size) and is placed by its bottom-left corner, at the window centre
// until moved: menus are usually put at (0, 0), so that item positions are in
// the menu's parent's space. Colour and opacity cascade to the items.

#include <initializer_list>

#include "engine/base/Vector.h"
#include "engine/scene/Layer.h"
#include "engine/scene/MenuItem.h"

namespace engine {

class EventListenerTouchOneByOne;

class Menu : public Layer {
public:
    enum class State { WAITING, TRACKING_TOUCH };

    // Menu::create(item0, item1, ...): null entries are skipped, so a
    // trailing nullptr does no harm. Items get z-orders 0, 1, 2, ...
    template <typename... Items>
    static Menu* create(Items... items) {
        return createWithArray(Vector<MenuItem*>{static_cast<MenuItem*>(items)...});
    }
    static Menu* createWithArray(const Vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item);

    bool init() override;
    virtual bool initWithArray(const Vector<MenuItem*>& items);
    ~Menu() override;

    // Adds an item (any node may be added; only menu items react).
    using Node::addChild;

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    State getState() const { return state_; }
    MenuItem* getSelectedItem() const { return selectedItem_; }

    // Whether the menu's listener swallows the touches it claims (default on).
    void setSwallowTouches(bool swallow);
    EventListenerTouchOneByOne* getTouchListener() const { return touchListener_; }

    // The touch handling, called by the menu's listener. Subclasses may
    // change it and call these for the standard behaviour.
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // The front-most enabled, visible item whose box holds the touch, or null.
    MenuItem* getItemForTouch(Touch* touch) const;

    // Leaving the stage drops a touch in progress (the item is unselected).
    void onExit() override;

protected:
    Menu() = default;
    // For subclasses that deliver touches through listeners of their own:
    // unregisters the menu's listener (the handlers above stay usable).
    void removeDefaultTouchListener();
    void setState(State state) { state_ = state; }

private:
    bool enabled_ = true;
    State state_ = State::WAITING;
    MenuItem* selectedItem_ = nullptr;  // retained while a touch tracks it
    void setSelectedItem(MenuItem* item);
    EventListenerTouchOneByOne* touchListener_ = nullptr;
};

}  // namespace engine
