#pragma once
// A nine-slice sprite: a picture (or a rectangle of one) cut by its cap
// insets into a 3 × 3 grid. Drawn at any content size, the four corners keep
// their size, the top and bottom edges stretch across, the left and right
// edges stretch up and down, and the centre stretches both ways. When the
// content size is smaller than two corners side by side, the corners shrink
// in proportion (the centre then has no width or height).
//
// Cap insets are the centre rectangle of the grid, in the source's own space:
// pixels from the top-left corner of the source rectangle (x right, y down),
// e.g. (149, 72, 3, 4) on a 298 × 149 source leaves corners of 149 × 72 at the
// top-left and 146 × 73 at the bottom-right. Rect::ZERO (the default) means
// the middle third on each axis. Insets reaching out of the source are
// clipped to it.
//
// The preferred size is the content size; until one is set it is the
// source's size. create…() returns an autoreleased sprite, or null when the
// picture cannot be loaded. Rotated atlas frames are not supported.

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Scale9Sprite : public Node {
public:
    // Empty: draws nothing until a sprite frame is set.
    static Scale9Sprite* create();
    static Scale9Sprite* create(const std::string& file);
    static Scale9Sprite* create(const std::string& file, const Rect& rect);
    static Scale9Sprite* create(const std::string& file, const Rect& rect, const Rect& capInsets);
    static Scale9Sprite* create(const Rect& capInsets, const std::string& file);
    static Scale9Sprite* createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    static Scale9Sprite* createWithSpriteFrameName(const std::string& name, const Rect& capInsets = Rect::ZERO);

    bool init() override;
    bool initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets);
    bool initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets);
    ~Scale9Sprite() override;

    // A new source picture. The content size stays when a preferred or
    // content size was set, else it becomes the frame's size. False (nothing
    // changes) for a null or rotated frame.
    bool setSpriteFrame(SpriteFrame* frame, const Rect& capInsets = Rect::ZERO);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    Texture2D* getTexture() const;

    void setCapInsets(const Rect& capInsets);
    // The insets as set (Rect::ZERO for the default middle third).
    const Rect& getCapInsets() const { return capInsets_; }
    // Cap widths in source pixels after the default and clipping are applied.
    float getInsetLeft() const;
    float getInsetTop() const;
    float getInsetRight() const;
    float getInsetBottom() const;

    void setPreferredSize(const Size& size);
    Size getPreferredSize() const { return getContentSize(); }
    // The source rectangle's size.
    Size getOriginalSize() const;

    void setContentSize(const Size& size) override;

    void setBlendFunc(const BlendFunc& blend) {
        blend_ = blend;
        setNeedsRedraw();
    }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer* renderer, const AffineTransform& transform, std::uint32_t flags) override;

    // The 16 grid vertices (node space, 4 per row from the bottom row up,
    // left to right) and the 54 indices of the 9 slices, as drawn.
    const V2F_C4B_T2F* getVertices() const;
    static constexpr std::size_t kVertexCount = 16;
    static constexpr std::size_t kIndexCount = 54;

protected:
    Scale9Sprite() = default;

private:
    struct Caps {
        float left, right, top, bottom;
    };
    Caps sourceCaps() const;
    void updateVertices() const;

    SpriteFrame* frame_ = nullptr;  // retained
    Rect capInsets_;
    bool sizeGiven_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;

    mutable V2F_C4B_T2F vertices_[kVertexCount] = {};
    mutable bool dirty_ = true;
};

}  // namespace engine
