/*
 * Turns a texture, a rectangle of it and trimming data into one textured quad in node space. The
 * setters store values and mark the quad dirty; getQuad() and getAlphaAtPoint() rebuild the
 * corners when they next need them, so several changes in a row cost one rebuild. Plain rectangles
 * and sprite frames both pass through the three-argument setTextureRect(). Code that changes the
 * rectangle, offset, flips or size must set quadDirty_, or drawing and alpha lookup keep the old
 * corners.
 */
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/base/CreateHelpers.h"
#include "engine/base/Log.h"
#include "engine/platform/Texture2D.h"
#include "engine/platform/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {
namespace {

// Runs the creation step on a new object: autoreleased on success, freed on failure.
}  // namespace

Sprite* Sprite::create() {
    return finishCreate(new Sprite(), [](Sprite* s) { return s->init(); });
}
Sprite* Sprite::create(const std::string& filename) {
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename); });
}
Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithFile(filename, rect); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return finishCreate(new Sprite(), [&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

// The cache keeps its own reference to the frame and the new sprite takes another in
// setSpriteFrame(), so removing the name from the cache later leaves the sprite's picture intact.
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    return frame ? createWithSpriteFrame(frame) : nullptr;
}

Sprite::~Sprite() {
    if (spriteFrame_) spriteFrame_->release();
    if (texture_) texture_->release();
}

bool Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    return texture && initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithTexture(texture, Rect(Vec2::ZERO, texture->getContentSize()), false);
}

// The file and whole-texture initialisers end here. The texture is retained only once init() has
// succeeded, so a failed call leaves texture_ as it was.
bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture || !init()) return false;
    assignRetained(texture_, texture);
    setTextureRect(rect, rotated, rect.size);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame || !init()) return false;
    // This call is virtual, so a subclass override already takes part during creation.
    setSpriteFrame(frame);
    return true;
}

void Sprite::setTexture(Texture2D* texture) {
    if (spriteFrame_) {
        spriteFrame_->release();
        spriteFrame_ = nullptr;
    }
    assignRetained(texture_, texture);
    // A whole picture has no trimmed border, so the offset goes back to zero. With null, the
    // rectangle, offset and size stay, and draw() skips the sprite.
    if (texture) {
        unflippedOffset_ = Vec2::ZERO;
        setTextureRect(Rect(Vec2::ZERO, texture->getContentSize()), false, texture->getContentSize());
    }
    quadDirty_ = true;
    setNeedsRedraw();
}

void Sprite::setTexture(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        log("Sprite: keeps its picture, \"%s\" cannot be loaded", filename.c_str());
        return;
    }
    setTexture(texture);
}

void Sprite::setTextureRect(const Rect& rect) { setTextureRect(rect, false, rect.size); }

void Sprite::setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize) {
    // A free rectangle need not match the held frame, so the frame is let go; setSpriteFrame()
    // stores its own frame again afterwards.
    if (spriteFrame_) {
        spriteFrame_->release();
        spriteFrame_ = nullptr;
    }
    rect_ = rect;
    rectRotated_ = rotated;
    untrimmedSize_ = untrimmedSize;
    // The qualified call avoids virtual dispatch, so no setContentSize() override runs here. Box
    // and untrimmed size are now equal, which shows the picture unstretched.
    Node::setContentSize(untrimmedSize);
    quadDirty_ = true;
    setNeedsRedraw();
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    frame->retain();  // it may be the frame we hold, released just below
    assignRetained(texture_, frame->getTexture());
    unflippedOffset_ = frame->getOffset();
    // The rectangle and size are references into the frame, so it must stay alive through this
    // call, which also clears spriteFrame_. That is why the frame is stored only on the next line.
    setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize());
    assignRetained(spriteFrame_, frame);
    frame->release();
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (frame) setSpriteFrame(frame);
}

SpriteFrame* Sprite::getSpriteFrame() const {
    if (spriteFrame_) return spriteFrame_;
    if (!texture_) return nullptr;
    // Each call without a held frame builds a new object, so pointers from two calls differ. An
    // empty rectangle gives null, because SpriteFrame refuses it.
    return SpriteFrame::createWithTexture(texture_, rect_, rectRotated_, unflippedOffset_, untrimmedSize_);
}

bool Sprite::isFrameDisplayed(SpriteFrame* frame) const {
    // Compares values, not pointers, so a clone of the shown frame counts as shown. The untrimmed
    // size and the flips take no part.
    return frame && frame->getTexture() == texture_ && frame->getRect().equals(rect_) &&
           frame->isRotated() == rectRotated_ && frame->getOffset().equals(unflippedOffset_);
}

void Sprite::setFlippedX(bool flipped) {
    if (flippedX_ == flipped) return;
    flippedX_ = flipped;
    quadDirty_ = true;
    setNeedsRedraw();
}

void Sprite::setFlippedY(bool flipped) {
    if (flippedY_ == flipped) return;
    flippedY_ = flipped;
    quadDirty_ = true;
    setNeedsRedraw();
}

void Sprite::setContentSize(const Size& size) {
    // untrimmedSize_ stays as it is: updateQuad() divides the new box by it to find the stretch.
    Node::setContentSize(size);
    quadDirty_ = true;
    setNeedsRedraw();
}

void Sprite::updateQuad() const {
    const Size& content = getContentSize();
    // A zero untrimmed size falls back to the rectangle, and if that is zero too the scale is 1,
    // so nothing is divided by zero. A 200x80 box over an untrimmed 100x80 gives sx = 2 and sy =
    // 1.
    const float uw = untrimmedSize_.width > 0.f ? untrimmedSize_.width : rect_.size.width;
    const float uh = untrimmedSize_.height > 0.f ? untrimmedSize_.height : rect_.size.height;
    const float sx = uw > 0.f ? content.width / uw : 1.f;
    const float sy = uh > 0.f ? content.height / uh : 1.f;

    // Mirroring the whole untrimmed box moves an off-centre picture to the other side, so the
    // offset changes sign with the flip.
    const Vec2 offset(flippedX_ ? -unflippedOffset_.x : unflippedOffset_.x,
                      flippedY_ ? -unflippedOffset_.y : unflippedOffset_.y);
    // Half the trimmed border plus the offset, then stretched. Untrimmed width 100, rectangle
    // width 60, offset 5 and sx 2 give x0 = (20 + 5) * 2 = 50 and x1 = 50 + 120 = 170. Flipped, x0
    // = (20 - 5) * 2 = 30 and x1 = 150, the mirror image within the box of 200.
    const float x0 = ((uw - rect_.size.width) * 0.5f + offset.x) * sx;
    const float y0 = ((uh - rect_.size.height) * 0.5f + offset.y) * sy;
    const float x1 = x0 + rect_.size.width * sx;
    const float y1 = y0 + rect_.size.height * sy;
    quad_.bl.vertex = Vec2(x0, y0);
    quad_.br.vertex = Vec2(x1, y0);
    quad_.tl.vertex = Vec2(x0, y1);
    quad_.tr.vertex = Vec2(x1, y1);

    const float tw = texture_ ? static_cast<float>(texture_->getPixelsWide()) : 1.f;
    const float th = texture_ ? static_cast<float>(texture_->getPixelsHigh()) : 1.f;
    // The stored picture is turned clockwise, so its height runs along the texture's x and its
    // width along y. A 60x40 rectangle at (10, 20) covers x 10 to 50 and y 20 to 80, and the
    // picture's bottom-left corner lies at the top-left of that area.
    if (rectRotated_) {
        float left = rect_.origin.x / tw;
        float right = (rect_.origin.x + rect_.size.height) / tw;
        float top = rect_.origin.y / th;
        float bottom = (rect_.origin.y + rect_.size.width) / th;
        // The picture's x runs down the texture here, so a horizontal flip swaps top and bottom,
        // and a vertical one left and right.
        if (flippedX_) std::swap(top, bottom);
        if (flippedY_) std::swap(left, right);
        quad_.bl.texCoords = {left, top};
        quad_.br.texCoords = {left, bottom};
        quad_.tl.texCoords = {right, top};
        quad_.tr.texCoords = {right, bottom};
    } else {
        float left = rect_.origin.x / tw;
        float right = (rect_.origin.x + rect_.size.width) / tw;
        float top = rect_.origin.y / th;
        float bottom = (rect_.origin.y + rect_.size.height) / th;
        if (flippedX_) std::swap(left, right);
        if (flippedY_) std::swap(top, bottom);
        quad_.bl.texCoords = {left, bottom};
        quad_.br.texCoords = {right, bottom};
        quad_.tl.texCoords = {left, top};
        quad_.tr.texCoords = {right, top};
    }
    quadDirty_ = false;
}

const V2F_C4B_T2F_Quad& Sprite::getQuad() const {
    if (quadDirty_) updateQuad();
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    // Colours are written on every call, since quadDirty_ covers only corners and texture
    // coordinates; a changed colour or opacity needs no rebuild.
    quad_.bl.color = quad_.br.color = quad_.tl.color = quad_.tr.color = color;
    return quad_;
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform, std::uint32_t) {
    if (!renderer || !texture_ || getDisplayedOpacity() == 0) return;
    renderer->drawQuad(texture_, getQuad(), transform, blend_);
}

int Sprite::getAlphaAtPoint(const Vec2& nodePoint) const {
    if (!texture_) return -1;
    if (quadDirty_) updateQuad();
    const float x0 = quad_.bl.vertex.x, x1 = quad_.tr.vertex.x;
    const float y0 = quad_.bl.vertex.y, y1 = quad_.tr.vertex.y;
    // Written as negated comparisons so that NaN corners also end here, before the divisions
    // below.
    if (!(x1 > x0) || !(y1 > y0)) return 0;
    if (nodePoint.x < x0 || nodePoint.x > x1 || nodePoint.y < y0 || nodePoint.y > y1) return 0;
    float fx = (nodePoint.x - x0) / (x1 - x0);  // 0 left .. 1 right of the picture
    float fy = (nodePoint.y - y0) / (y1 - y0);  // 0 bottom .. 1 top
    // The quad's place already includes the flip, but the texels run the other way inside it, so
    // the fraction is mirrored too.
    if (flippedX_) fx = 1.f - fx;
    if (flippedY_) fy = 1.f - fy;
    float px, py;  // texel, from the texture's top-left corner
    float spanX, spanY;
    if (rectRotated_) {
        // Follows the turned layout of updateQuad(): with a 60x40 rectangle at (10, 20), fx = 0.25
        // and fy = 0.5 give px = 10 + 20 = 30 and py = 20 + 15 = 35.
        px = rect_.origin.x + fy * rect_.size.height;
        py = rect_.origin.y + fx * rect_.size.width;
        spanX = rect_.size.height;
        spanY = rect_.size.width;
    } else {
        px = rect_.origin.x + fx * rect_.size.width;
        // Node y points up and texture y down, hence 1 - fy.
        py = rect_.origin.y + (1.f - fy) * rect_.size.height;
        spanX = rect_.size.width;
        spanY = rect_.size.height;
    }
    // A point on the far edge belongs to the last texel of the rectangle.
    const float maxX = rect_.origin.x + spanX - 1.f;
    const float maxY = rect_.origin.y + spanY - 1.f;
    // With origin 10 and width 60, the right edge gives px = 70, which is held at 69. The inner
    // max keeps the limit from falling before the origin when the rectangle is narrower than one
    // texel.
    const int ix = static_cast<int>(std::floor(std::min(px, std::max(maxX, rect_.origin.x))));
    const int iy = static_cast<int>(std::floor(std::min(py, std::max(maxY, rect_.origin.y))));
    return texture_->getAlphaAtPixel(ix, iy);
}

}  // namespace engine
