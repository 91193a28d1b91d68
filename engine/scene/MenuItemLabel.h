#pragma once
// A menu item that shows a label (any node, usually a Label). While selected
// the item grows to 1.2 times its scale; while disabled the label takes the
// disabled colour (default grey 126, 126, 126). The label becomes the item's
// child at its bottom-left corner; the item's content size is the label's
// (a size set later stays until the next label).

#include "engine/scene/MenuItem.h"

namespace engine {

class MenuItemLabel : public MenuItem {
public:
    // Null when there is no label.
    static MenuItemLabel* create(Node* label, const MenuCallback& callback = nullptr);

    bool initWithLabel(Node* label, const MenuCallback& callback);

    void setLabel(Node* label);
    Node* getLabel() const { return label_; }

    void setDisabledColor(const Color3B& color);
    const Color3B& getDisabledColor() const { return disabledColor_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

protected:
    MenuItemLabel() = default;

private:
    Node* label_ = nullptr;  // a child
    Color3B disabledColor_{126, 126, 126};
    Color3B enabledColor_;
    float originalScale_ = 1.f;
};

}  // namespace engine
