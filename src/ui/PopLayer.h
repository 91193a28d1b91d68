#pragma once
// A general modal popup: a half-transparent black layer over the whole window
// that takes every touch, with a stretchable board centred on the visible
// area. The title, text, button and callback setters are placeholders that
// change nothing yet; menuCloseCallback closes the popup. Main thread only.

#include "engine/scene/LayerColor.h"

namespace engine {
class EventListenerTouchOneByOne;
class Node;
class Scale9Sprite;
}  // namespace engine

class PopLayer : public engine::LayerColor {
public:
    // A callback on a node, as setCallbackFunc takes it.
    using NodeCallback = void (engine::Ref::*)(engine::Node*);

    // Autoreleased, or null when the layer cannot be initialised. The board is
    // a nine-slice sprite of `backgroundImage` (null when that picture is missing).
    static PopLayer* create(const char* backgroundImage);

    // The board; owned by the layer as a child.
    engine::Scale9Sprite* getSprite() const { return board_; }

    void setTitle(const char* title, int fontSize);
    void setContentText(const char* text, int fontSize, int padding, int paddingTop);
    void addButton(const char* normalImage, const char* selectedImage, const char* title, int tag);
    void setCallbackFunc(engine::Ref* target, NodeCallback callback);

    // Removes the popup from its parent, with cleanup.
    void menuCloseCallback(engine::Ref* sender);

    engine::EventListenerTouchOneByOne* getTouchListener() const { return touchListener_; }

protected:
    PopLayer() = default;

private:
    bool initWithBackground(const char* backgroundImage);

    engine::Size visibleSize_;
    engine::Scale9Sprite* board_ = nullptr;                        // a child
    engine::EventListenerTouchOneByOne* touchListener_ = nullptr;  // held by the dispatcher
};
