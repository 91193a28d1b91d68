/*
 * Loads pictures into sprites and hands them to the sprite item, which does the showing and
 * switching. Only the normal picture is required; the others pass through optionalSprite, whose
 * null result means the state has no picture of its own.
 */
#include "engine/scene/MenuItemImage.h"

#include "engine/base/Log.h"
#include "engine/scene/Sprite.h"

namespace engine {
namespace {

// A sprite of the picture, or null for an empty name or a picture that
// cannot be loaded.
Sprite* optionalSprite(const std::string& name, const char* state) {
    // An empty name is a valid way to say "none", so it gives null without a log line.
    if (name.empty()) return nullptr;
    Sprite* sprite = Sprite::create(name);
    if (!sprite) log("MenuItemImage: no %s picture \"%s\"", state, name.c_str());
    return sprite;
}

}  // namespace

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const MenuCallback& callback) {
    // The empty disabled name makes a disabled item fall back to its normal picture.
    return create(normalImage, selectedImage, std::string(), callback);
}

MenuItemImage* MenuItemImage::create(const std::string& normalImage, const std::string& selectedImage,
                                     const std::string& disabledImage, const MenuCallback& callback) {
    auto* item = new MenuItemImage();
    if (!item->initWithNormalImage(normalImage, selectedImage, disabledImage, callback)) {
        item->release();
        return nullptr;
    }
    item->autorelease();
    return item;
}

bool MenuItemImage::initWithNormalImage(const std::string& normalImage, const std::string& selectedImage,
                                        const std::string& disabledImage, const MenuCallback& callback) {
    // Loaded first, so a failure returns before the other pictures are tried or the base is
    // initialised.
    Sprite* normal = Sprite::create(normalImage);
    if (!normal) {
        log("MenuItemImage: no normal picture \"%s\"", normalImage.c_str());
        return false;
    }
    return initWithNormalSprite(normal, optionalSprite(selectedImage, "selected"),
                                optionalSprite(disabledImage, "disabled"), callback);
}

void MenuItemImage::setNormalImageFile(const std::string& image) {
    // A null sprite is not passed on, because setNormalImage(nullptr) would remove the current
    // picture. The same holds for the two setters below, so an empty name does not clear a state;
    // setSelectedImage(nullptr) or setDisabledImage(nullptr) does.
    if (Sprite* sprite = optionalSprite(image, "normal")) setNormalImage(sprite);
}

void MenuItemImage::setSelectedImageFile(const std::string& image) {
    if (Sprite* sprite = optionalSprite(image, "selected")) setSelectedImage(sprite);
}

void MenuItemImage::setDisabledImageFile(const std::string& image) {
    if (Sprite* sprite = optionalSprite(image, "disabled")) setDisabledImage(sprite);
}

}  // namespace engine
