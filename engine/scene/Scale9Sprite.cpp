/*
 * Draws one picture as a 4 × 4 vertex grid whose outer bands keep their source size while the
 * middle stretches. The create and init functions all end in setSpriteFrame, which holds the
 * frame, stores the insets and may size the node. Changes to frame, insets or size just set
 * dirty_; the grid is rebuilt on the next getVertices call, which draw makes. sourceCaps turns the
 * insets into four cap sizes, and updateVertices uses them twice: shrunk to fit for positions,
 * unshrunk for texture coordinates.
 */
#include "engine/scene/Scale9Sprite.h"

#include <algorithm>

#include "engine/base/CreateHelpers.h"
#include "engine/base/Log.h"
#include "engine/platform/Texture2D.h"
#include "engine/platform/TextureCache.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"

namespace engine {
namespace {

// Two triangles per slice; slice (col, row) spans grid vertices row*4+col ..
constexpr std::uint16_t kIndices[Scale9Sprite::kIndexCount] = {
    0, 1, 4, 1, 5, 4,    1, 2, 5, 2, 6, 5,    2, 3, 6, 3, 7, 6,
    4, 5, 8, 5, 9, 8,    5, 6, 9, 6, 10, 9,   6, 7, 10, 7, 11, 10,
    8, 9, 12, 9, 13, 12, 9, 10, 13, 10, 14, 13, 10, 11, 14, 11, 15, 14,
};

// Caps of `first` and `second` on an axis of `length`, shrunk in proportion
// when they do not fit.
void fitCaps(float first, float second, float length, float& outFirst, float& outSecond) {
    const float sum = first + second;
    if (sum > length && sum > 0.f) {
        // Caps of 30 and 10 on a length of 20 give f = 0.5, so 15 and 5. A negative length counts
        // as 0 and makes both caps 0.
        const float f = std::max(length, 0.f) / sum;
        outFirst = first * f;
        outSecond = second * f;
    } else {
        outFirst = first;
        outSecond = second;
    }
}

}  // namespace

Scale9Sprite* Scale9Sprite::create() {
    return finishCreate(new Scale9Sprite(), [](Scale9Sprite* s) { return s->init(); });
}
Scale9Sprite* Scale9Sprite::create(const std::string& file) { return create(file, Rect::ZERO, Rect::ZERO); }
Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect) {
    return create(file, rect, Rect::ZERO);
}
Scale9Sprite* Scale9Sprite::create(const std::string& file, const Rect& rect, const Rect& capInsets) {
    return finishCreate(new Scale9Sprite(),
                        [&](Scale9Sprite* s) { return s->initWithFile(file, rect, capInsets); });
}
Scale9Sprite* Scale9Sprite::create(const Rect& capInsets, const std::string& file) {
    return create(file, Rect::ZERO, capInsets);
}
Scale9Sprite* Scale9Sprite::createWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    return finishCreate(new Scale9Sprite(),
                        [&](Scale9Sprite* s) { return s->initWithSpriteFrame(frame, capInsets); });
}
Scale9Sprite* Scale9Sprite::createWithSpriteFrameName(const std::string& name, const Rect& capInsets) {
    // An unknown name returns null here, before a sprite is allocated.
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    return frame ? createWithSpriteFrame(frame, capInsets) : nullptr;
}

Scale9Sprite::~Scale9Sprite() {
    if (frame_) frame_->release();
}

bool Scale9Sprite::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    // Cleared after Node::init so that the next accepted frame sizes the node, even if
    // setContentSize ran before this point.
    sizeGiven_ = false;
    return true;
}

// Both sides of the rectangle must be positive for it to be used: 40 × 0 also selects the whole
// picture.
bool Scale9Sprite::initWithFile(const std::string& file, const Rect& rect, const Rect& capInsets) {
    Texture2D* texture = TextureCache::getInstance()->addImage(file);
    if (!texture) return false;
    // A zero rectangle stands for the whole picture.
    const Rect source = rect.size.width > 0.f && rect.size.height > 0.f ? rect
                                                                         : Rect(Vec2::ZERO, texture->getContentSize());
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, source);
    return frame && initWithSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::initWithSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    // init has to come first: it clears sizeGiven_, which setSpriteFrame reads to decide whether
    // the node takes the frame's size.
    return init() && setSpriteFrame(frame, capInsets);
}

bool Scale9Sprite::setSpriteFrame(SpriteFrame* frame, const Rect& capInsets) {
    if (!frame) return false;
    if (frame->isRotated()) {
        log("Scale9Sprite: rotated sprite frames are not supported");
        return false;
    }
    assignRetained(frame_, frame);
    capInsets_ = capInsets;
    // Calls the base version on purpose. The override would set sizeGiven_, and later frames could
    // then no longer resize the node.
    if (!sizeGiven_) Node::setContentSize(frame->getRect().size);
    dirty_ = true;
    setNeedsRedraw();
    return true;
}

Texture2D* Scale9Sprite::getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

Size Scale9Sprite::getOriginalSize() const { return frame_ ? frame_->getRect().size : Size::ZERO; }

void Scale9Sprite::setCapInsets(const Rect& capInsets) {
    capInsets_ = capInsets;
    dirty_ = true;
    setNeedsRedraw();
}

// Works from the stored insets on each call, so a new frame or new insets need no cached caps
// updated. Without a frame the size is zero and so are all four caps.
Scale9Sprite::Caps Scale9Sprite::sourceCaps() const {
    const Size size = getOriginalSize();
    Rect centre = capInsets_;
    if (centre == Rect::ZERO) centre = Rect(size.width / 3.f, size.height / 3.f, size.width / 3.f, size.height / 3.f);
    const float x0 = std::clamp(centre.origin.x, 0.f, size.width);
    // The lower limit x0 keeps the centre's width from going negative, so left and right together
    // never exceed the source. On a source 60 wide, a centre at x = 50 with width 30 gives x0 = 50
    // and x1 = 60: left cap 50, right cap 0.
    const float x1 = std::clamp(centre.origin.x + centre.size.width, x0, size.width);
    const float y0 = std::clamp(centre.origin.y, 0.f, size.height);
    const float y1 = std::clamp(centre.origin.y + centre.size.height, y0, size.height);
    return Caps{x0, size.width - x1, y0, size.height - y1};
}

float Scale9Sprite::getInsetLeft() const { return sourceCaps().left; }
float Scale9Sprite::getInsetTop() const { return sourceCaps().top; }
float Scale9Sprite::getInsetRight() const { return sourceCaps().right; }
float Scale9Sprite::getInsetBottom() const { return sourceCaps().bottom; }

void Scale9Sprite::setPreferredSize(const Size& size) { setContentSize(size); }

void Scale9Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    // From here on a new frame keeps this size, even if it equals the size the node already had.
    sizeGiven_ = true;
    dirty_ = true;
    setNeedsRedraw();
}

void Scale9Sprite::updateVertices() const {
    dirty_ = false;
    if (!frame_) return;
    const Caps caps = sourceCaps();
    const Size& content = getContentSize();
    float left, right, bottom, top;
    fitCaps(caps.left, caps.right, content.width, left, right);
    fitCaps(caps.bottom, caps.top, content.height, bottom, top);
    // With shrunk caps the two inner lines meet: caps of 20 and 20 on a width of 30 become 15 and
    // 15, giving 0, 15, 15, 30 and a centre column of no width.
    const float xs[4] = {0.f, left, content.width - right, content.width};
    const float ys[4] = {0.f, bottom, content.height - top, content.height};

    const Rect& r = frame_->getRect();
    const Texture2D* texture = frame_->getTexture();
    const float tw = static_cast<float>(texture->getPixelsWide());
    const float th = static_cast<float>(texture->getPixelsHigh());
    // Uses the unshrunk caps, so a shrunk corner still shows its whole picture, only smaller. A
    // source at x = 10, 60 wide, with caps of 20 in a texture 100 wide gives 0.1, 0.3, 0.5, 0.7.
    const float us[4] = {r.origin.x / tw, (r.origin.x + caps.left) / tw,
                         (r.origin.x + r.size.width - caps.right) / tw, (r.origin.x + r.size.width) / tw};
    // Texture rows run downwards: the bottom grid row samples the source's last row.
    const float vs[4] = {(r.origin.y + r.size.height) / th, (r.origin.y + r.size.height - caps.bottom) / th,
                         (r.origin.y + caps.top) / th, r.origin.y / th};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 4; ++col) {
            V2F_C4B_T2F& v = vertices_[row * 4 + col];
            v.vertex = Vec2(xs[col], ys[row]);
            v.texCoords = {us[col], vs[row]};
        }
    }
}

const V2F_C4B_T2F* Scale9Sprite::getVertices() const {
    if (dirty_) updateVertices();
    // Colour is written on every call because a change of displayed colour or opacity does not set
    // dirty_ here. The returned pointer is the sprite's own array, which the next call overwrites.
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (V2F_C4B_T2F& v : vertices_) v.color = color;
    return vertices_;
}

void Scale9Sprite::draw(Renderer* renderer, const AffineTransform& transform, std::uint32_t) {
    if (!renderer || !frame_ || getDisplayedOpacity() == 0) return;
    const V2F_C4B_T2F* vertices = getVertices();
    renderer->drawTriangles(frame_->getTexture(), vertices, kVertexCount, kIndices, kIndexCount, transform, blend_);
}

}  // namespace engine
