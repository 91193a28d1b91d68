#pragma once
// A sprite menu item made from picture files: normal, selected and disabled
// pictures (an empty name for none). Null when the normal picture cannot be
// loaded; a missing selected or disabled picture is left out with a log line.

#include <string>

#include "engine/scene/MenuItemSprite.h"

namespace engine {

class MenuItemImage : public MenuItemSprite {
public:
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const MenuCallback& callback = nullptr);
    static MenuItemImage* create(const std::string& normalImage, const std::string& selectedImage,
                                 const std::string& disabledImage, const MenuCallback& callback = nullptr);

    bool initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                             const std::string& disabledImage, const MenuCallback& callback);

    // Swap a state's picture; a picture that cannot be loaded changes nothing.
    void setNormalImageFile(const std::string& image);
    void setSelectedImageFile(const std::string& image);
    void setDisabledImageFile(const std::string& image);

protected:
    MenuItemImage() = default;
};

}  // namespace engine
