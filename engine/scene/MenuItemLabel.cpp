/*
 * Shows selection by scaling the whole item and disabling by recolouring the label. The values to
 * restore, originalScale_ and enabledColor_, are saved just before each change.
 */
#include "engine/scene/MenuItemLabel.h"

namespace engine {

MenuItemLabel* MenuItemLabel::create(Node* label, const MenuCallback& callback) {
    auto* item = new MenuItemLabel();
    if (!item->initWithLabel(label, callback)) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemLabel::initWithLabel(Node* label, const MenuCallback& callback) {
    if (!label || !initWithCallback(callback)) return false;
    originalScale_ = 1.f;
    setLabel(label);
    return true;
}

void MenuItemLabel::setLabel(Node* label) {
    // Null is ignored, so a label can be replaced but not cleared.
    if (!label || label == label_) return;
    if (label->getParent()) label->removeFromParentAndCleanup(false);
    addChild(label);
    label->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    label->setPosition(Vec2::ZERO);
    if (label_) removeChild(label_, true);
    label_ = label;
    // Read before the disabled colour is applied, so enabling the item later brings back the
    // label's own colour.
    enabledColor_ = label->getColor();
    if (!isEnabled()) label->setColor(disabledColor_);
    setContentSize(label->getContentSize());
}

void MenuItemLabel::setDisabledColor(const Color3B& color) {
    disabledColor_ = color;
    if (!isEnabled() && label_) label_->setColor(color);
}

void MenuItemLabel::selected() {
    // Saved only on the first call: at scale 2 the item grows to 2.4, and a repeated call stays at
    // 2.4 instead of reaching 2.88.
    if (!isSelected()) originalScale_ = getScale();
    MenuItem::selected();
    setScale(originalScale_ * 1.2f);
}

void MenuItemLabel::unselected() {
    if (isSelected()) setScale(originalScale_);
    MenuItem::unselected();
}

void MenuItemLabel::setEnabled(bool enabled) {
    // Without this check, disabling twice would save the disabled colour as the enabled one.
    if (enabled == isEnabled()) return;
    if (label_) {
        if (enabled) {
            label_->setColor(enabledColor_);
        } else {
            enabledColor_ = label_->getColor();
            label_->setColor(disabledColor_);
        }
    }
    MenuItem::setEnabled(enabled);
}

}  // namespace engine
