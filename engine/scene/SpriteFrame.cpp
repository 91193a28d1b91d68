/*
 * Builds immutable descriptions of texture rectangles that sprites and the frame cache can share.
 * The create functions end in createWithTexture(), which lets init() check and store the values
 * and hands out the object autoreleased. A caller that keeps a frame must retain it.
 */
#include "engine/scene/SpriteFrame.h"

#include "engine/base/Log.h"
#include "engine/platform/Texture2D.h"
#include "engine/platform/TextureCache.h"

namespace engine {

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    return create(filename, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) return nullptr;  // the cache has logged why
    return createWithTexture(texture, rect, rotated, offset, originalSize);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    auto* frame = new SpriteFrame();
    if (!frame->init(texture, rect, rotated, offset, originalSize)) {
        // Gives up the creator's reference; the texture has not been retained at this point.
        frame->release();
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

bool SpriteFrame::init(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                       const Size& originalSize) {
    if (!texture) return false;
    // The negated form also refuses NaN sizes, which a test for <= 0 would let through.
    if (!(rect.size.width > 0.f) || !(rect.size.height > 0.f)) {
        log("SpriteFrame: empty rectangle %gx%g", rect.size.width, rect.size.height);
        return false;
    }
    assignRetained(texture_, texture);
    rect_ = rect;
    rotated_ = rotated;
    offset_ = offset;
    // Both sides must be positive, or the rectangle's size replaces the pair: 100x0 with a 60x40
    // rectangle becomes 60x40.
    originalSize_ = (originalSize.width > 0.f && originalSize.height > 0.f) ? originalSize : rect.size;
    return true;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

// The copy shares the texture and holds its own reference to it.
SpriteFrame* SpriteFrame::clone() const {
    return createWithTexture(texture_, rect_, rotated_, offset_, originalSize_);
}

}  // namespace engine
