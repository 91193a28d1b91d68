#pragma once
// Base of the items a Menu holds: a node with a callback, an enabled flag and
// a selected state. The menu selects an item while a finger is on it and
// activates it when the finger is lifted there; activate() calls the
// callback with the item as sender, unless the item is disabled. The item
// and its menu are kept alive during the callback, which may remove them.
// Items are anchored at their centre and cascade colour and opacity to what
// they show.

#include <functional>

#include "engine/scene/Node.h"

namespace engine {

using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
public:
    // An item with nothing to show (content size 0) and a callback (may be empty).
    static MenuItem* create(const MenuCallback& callback = nullptr);

    bool init() override;
    bool initWithCallback(const MenuCallback& callback);

    void setCallback(const MenuCallback& callback) { callback_ = callback; }

    // Calls the callback when enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }

    // A disabled item is never selected or activated by a menu.
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // The item's box in its parent's space (its bounding box).
    Rect rect() const { return getBoundingBox(); }

protected:
    MenuItem() = default;

private:
    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

}  // namespace engine
