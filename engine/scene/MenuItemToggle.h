#pragma once
// A menu item that switches between sub-items (e.g. an "off" and an "on"
// picture). Exactly one sub-item, the selected one, is shown: it is the
// toggle's child, centred in it, and the toggle takes its content size.
// Activating the toggle first moves to the next sub-item (wrapping round)
// and then calls the toggle's callback, so the callback reads the new index.
// The sub-items' own callbacks are not called. The toggle retains its
// sub-items; enabling or disabling it does the same to all of them.

#include <initializer_list>

#include "engine/base/Vector.h"
#include "engine/scene/MenuItem.h"

namespace engine {

class MenuItemToggle : public MenuItem {
public:
    // createWithCallback(callback, item0, item1, ...): null entries are
    // skipped; null when no item is left.
    template <typename... Items>
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, Items... items) {
        return createWithCallback(callback, Vector<MenuItem*>{static_cast<MenuItem*>(items)...});
    }
    static MenuItemToggle* createWithCallback(const MenuCallback& callback, const Vector<MenuItem*>& items);
    // A toggle of one item (add more with addSubItem); null for a null item.
    static MenuItemToggle* create(MenuItem* item);

    bool initWithCallback(const MenuCallback& callback, const Vector<MenuItem*>& items);
    ~MenuItemToggle() override;

    void addSubItem(MenuItem* item);
    const Vector<MenuItem*>& getSubItems() const { return subItems_; }

    // Shows sub-item `index`; an index out of range changes nothing.
    void setSelectedIndex(unsigned int index);
    unsigned int getSelectedIndex() const { return selectedIndex_; }
    MenuItem* getSelectedItem() const;

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemToggle() = default;

private:
    void showSelected();

    Vector<MenuItem*> subItems_;
    unsigned int selectedIndex_ = 0;
    MenuItem* shown_ = nullptr;  // the child shown now
};

}  // namespace engine
