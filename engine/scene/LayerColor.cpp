/*
 * Keeps the fill in the node itself: the init overloads end in the sized one, which stores colour,
 * opacity and size through the node's setters, and draw reads them back. A later fade or resize
 * therefore needs no extra bookkeeping here.
 */
#include "engine/scene/LayerColor.h"

#include "engine/platform/Director.h"

namespace engine {

LayerColor* LayerColor::create() {
    auto* layer = new LayerColor();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

// Black with alpha 0, so a layer from the plain create() shows nothing until its opacity is
// raised.
bool LayerColor::init() {
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

// Splits the colour: (255, 0, 0, 128) becomes node colour (255, 0, 0) and opacity 128. The base
// init runs first, so the size passed here is the one that stays.
bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    if (!Layer::init()) return false;
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    setContentSize(Size(width, height));
    return true;
}

void LayerColor::changeWidth(float width) { setContentSize(Size(width, getContentSize().height)); }

void LayerColor::changeHeight(float height) { setContentSize(Size(getContentSize().width, height)); }

void LayerColor::changeWidthAndHeight(float width, float height) { setContentSize(Size(width, height)); }

// The rectangle starts at the local origin; the transform alone places it.
void LayerColor::draw(Renderer* renderer, const AffineTransform& transform, std::uint32_t) {
    const std::uint8_t alpha = getDisplayedOpacity();
    if (alpha == 0 || !renderer) return;
    renderer->drawSolidRect(Rect(Vec2::ZERO, getContentSize()), Color4B(getDisplayedColor(), alpha), transform,
                            blend_);
}

}  // namespace engine
