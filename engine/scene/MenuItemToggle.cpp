/*
 * Cycles through sub-items by swapping which one is the child. subItems_ keeps them all,
 * selectedIndex_ names the current one, and showSelected brings shown_ into line with it.
 * Selection is forwarded to the shown sub-item only, the enabled flag to all.
 */
#include "engine/scene/MenuItemToggle.h"

namespace engine {

MenuItemToggle* MenuItemToggle::createWithCallback(const MenuCallback& callback, const Vector<MenuItem*>& items) {
    auto* toggle = new MenuItemToggle();
    if (!toggle->initWithCallback(callback, items)) {
        toggle->release();
        return nullptr;
    }
    toggle->autorelease();
    return toggle;
}

MenuItemToggle* MenuItemToggle::create(MenuItem* item) {
    if (!item) return nullptr;
    return createWithCallback(nullptr, Vector<MenuItem*>{item});
}

MenuItemToggle::~MenuItemToggle() = default;

bool MenuItemToggle::initWithCallback(const MenuCallback& callback, const Vector<MenuItem*>& items) {
    if (items.empty() || !MenuItem::initWithCallback(callback)) return false;
    subItems_ = items;
    selectedIndex_ = 0;
    showSelected();
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    subItems_.pushBack(item);
    // Only the first item of an empty toggle is shown at once; later ones wait for their turn.
    if (subItems_.size() == 1) showSelected();
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return selectedIndex_ < subItems_.size() ? subItems_.at(selectedIndex_) : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned int index) {
    // The same index still goes through when nothing is shown.
    if (index >= subItems_.size() || (index == selectedIndex_ && shown_)) return;
    selectedIndex_ = index;
    showSelected();
}

void MenuItemToggle::showSelected() {
    MenuItem* item = getSelectedItem();
    if (item == shown_) return;
    // Read before unselected() clears it, so a highlight carries over to the new sub-item.
    const bool wasSelected = shown_ && shown_->isSelected();
    if (shown_) {
        shown_->unselected();
        removeChild(shown_, false);  // keeps its actions: it may be shown again
    }
    shown_ = item;
    if (!item) return;
    if (item->getParent()) item->removeFromParentAndCleanup(false);
    addChild(item);
    const Size& size = item->getContentSize();
    setContentSize(size);
    item->setPosition(size.width / 2, size.height / 2);
    // Brings an item added while the toggle was disabled into step with it.
    item->setEnabled(isEnabled());
    if (wasSelected || isSelected()) item->selected();
}

void MenuItemToggle::activate() {
    if (!isEnabled()) return;
    // With three sub-items, index 2 gives (2 + 1) % 3 = 0. With one, the index stays 0 and the
    // callback still runs. The empty check avoids a modulo by zero.
    if (!subItems_.empty()) setSelectedIndex((selectedIndex_ + 1) % static_cast<unsigned>(subItems_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (shown_) shown_->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (shown_) shown_->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    for (MenuItem* item : subItems_) item->setEnabled(enabled);
}

}  // namespace engine
