#pragma once
// A menu item that shows one of up to three nodes (usually sprites): the
// normal one, the selected one while a finger is on it, the disabled one
// while it is disabled (each falls back to the normal one when absent). The
// nodes become children of the item at its bottom-left corner (anchor and
// position (0, 0)); the item's content size is the normal node's size when
// it is set (a size set later, e.g. to widen the touch area, stays until the
// next normal node).

#include "engine/scene/MenuItem.h"

namespace engine {

class MenuItemSprite : public MenuItem {
public:
    // Null when there is no normal node.
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr,
                                  const MenuCallback& callback = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, const MenuCallback& callback);

    bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, const MenuCallback& callback);

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selected_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemSprite() = default;
    // Shows the node of the current state.
    void updateImagesVisibility();

private:
    void replaceImage(Node*& slot, Node* image, int tag);

    // Children of the item (owned by it as children).
    Node* normal_ = nullptr;
    Node* selected_ = nullptr;
    Node* disabled_ = nullptr;
};

}  // namespace engine
