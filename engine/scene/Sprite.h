#pragma once
// A node that shows a picture: a whole texture, a rectangle of one, or a
// sprite frame (e.g. one picture of an atlas). Its content size is the
// frame's untrimmed size, or the rectangle's size; a content size set later
// stretches the picture over the new box. The colour tints the picture and
// the opacity fades it (both cascaded from the parent as Node provides).
//
// Rectangles are in texture pixels from the texture's top-left corner (see
// SpriteFrame). The sprite retains its texture and frame. create…() returns
// an autoreleased sprite, or null when the picture cannot be loaded.

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class Sprite : public Node {
public:
    // An empty sprite: no texture, content size 0; draws nothing.
    static Sprite* create();
    // A picture file (through the texture cache), whole or a rectangle of it.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // A frame of the sprite frame cache; null when no frame has that name.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithFile(const std::string& filename);
    bool initWithFile(const std::string& filename, const Rect& rect);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    bool initWithSpriteFrame(SpriteFrame* frame);
    ~Sprite() override;

    // Texture swap: the sprite shows the whole new texture and its content
    // size becomes the texture's size. Null leaves the sprite without a
    // picture (rectangle and size unchanged).
    virtual void setTexture(Texture2D* texture);
    // As above from a picture file; a picture that cannot be loaded changes
    // nothing (a log line says why).
    void setTexture(const std::string& filename);
    Texture2D* getTexture() const { return texture_; }

    // Shows a rectangle of the current texture; the content size becomes the
    // rectangle's size (or `untrimmedSize` for a trimmed picture).
    void setTextureRect(const Rect& rect);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rectRotated_; }
    // Offset of the trimmed picture's centre from the content's centre (points, y up).
    const Vec2& getOffsetPosition() const { return unflippedOffset_; }

    // Shows a frame: its texture, rectangle and untrimmed size. Null is ignored.
    virtual void setSpriteFrame(SpriteFrame* frame);
    // A frame of the sprite frame cache; nothing changes when there is none.
    void setSpriteFrame(const std::string& frameName);
    // The frame shown now (a new autoreleased frame of the texture and
    // rectangle when none was set); null without a texture.
    SpriteFrame* getSpriteFrame() const;
    bool isFrameDisplayed(SpriteFrame* frame) const;

    // Mirror images: flipped x mirrors left and right, flipped y top and
    // bottom. The content size and the hit box stay the same.
    void setFlippedX(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    void setFlippedY(bool flipped);
    bool isFlippedY() const { return flippedY_; }

    // Default ALPHA_NON_PREMULTIPLIED: textures hold straight alpha.
    void setBlendFunc(const BlendFunc& blend) {
        blend_ = blend;
        setNeedsRedraw();
    }
    const BlendFunc& getBlendFunc() const { return blend_; }

    // Alpha 0..255 of the picture under a point of the node's space (edges
    // included; 0 where the picture does not reach), or -1 when the sprite
    // has no texture. Follows the rectangle, trimming, rotation, flips and
    // stretching as drawing does.
    int getAlphaAtPoint(const Vec2& nodePoint) const;

    void setContentSize(const Size& size) override;
    void draw(Renderer* renderer, const AffineTransform& transform, std::uint32_t flags) override;

    // The quad as draw() sends it: node space, coloured with the displayed
    // colour and opacity.
    const V2F_C4B_T2F_Quad& getQuad() const;

protected:
    Sprite() = default;

private:
    void updateQuad() const;

    Texture2D* texture_ = nullptr;       // retained
    SpriteFrame* spriteFrame_ = nullptr;  // retained; the frame last set, while it still matches
    Rect rect_;
    bool rectRotated_ = false;
    Vec2 unflippedOffset_;
    Size untrimmedSize_;
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;

    mutable V2F_C4B_T2F_Quad quad_;
    mutable bool quadDirty_ = true;
};

}  // namespace engine
