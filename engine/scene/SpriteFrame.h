#pragma once
// A rectangle of a texture that a sprite shows: a picture file, a part of
// one, or one picture of a sprite atlas. The rectangle is in texture pixels
// with the origin at the texture's top-left corner (y down, as picture tools
// and atlas files give it); for a rotated frame the texture holds the picture
// turned 90 degrees clockwise, so it covers rect.height × rect.width pixels.
// A trimmed frame (atlas pictures with transparent borders cut away) also
// carries its untrimmed size and the offset of the trimmed rectangle's centre
// from the untrimmed centre (points, y up). The frame retains its texture.

#include <string>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // From a picture file loaded through the texture cache; null (and a log
    // line) when the picture cannot be loaded or the rectangle is empty.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);
    static SpriteFrame* create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    // From a texture; null when the texture is null or the rectangle is empty.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& originalSize);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    // The untrimmed size: the content size a sprite showing this frame gets.
    const Size& getOriginalSize() const { return originalSize_; }

    SpriteFrame* clone() const;

private:
    SpriteFrame() = default;
    bool init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset, const Size& originalSize);

    Texture2D* texture_ = nullptr;  // retained
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

}  // namespace engine
