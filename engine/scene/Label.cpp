/*
 * Measures text at once and rasterises it late. Changes to the text, font, box or alignment go
 * through relayout(), which renews the layout and content size and only marks the picture stale.
 * The next getTexture(), called by draw() or from outside, renders the stored layout into a
 * texture and keeps it. Colours are applied as vertex colours at draw time, so changing them costs
 * no new layout or picture.
 */
#include "engine/scene/Label.h"

#include "engine/base/CreateHelpers.h"
#include "engine/platform/Texture2D.h"
#include "engine/text/TextRenderer.h"

namespace engine {
namespace {

// Product of two 0..255 channels scaled back to 0..255; adding 127 rounds to nearest. For example
// 200 × 200 gives 40127 / 255 = 157, and 255 leaves the other factor unchanged.
std::uint8_t multiply(std::uint8_t a, std::uint8_t b) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(a) * b + 127u) / 255u);
}

}  // namespace

Label* Label::create() {
    return finishCreate(new Label(), [](Label* l) { return l->init(); });
}

Label* Label::createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return finishCreate(new Label(), [&](Label* l) {
        return l->initWithSystemFont(text, fontName, fontSize, dimensions, hAlignment, vAlignment);
    });
}

Label::~Label() {
    if (texture_) texture_->release();
}

bool Label::init() {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    relayout();
    return true;
}

bool Label::initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                               const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Node::init()) return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    text_ = text;
    style_.fontName = fontName;
    style_.fontSize = fontSize;
    style_.dimensions = dimensions;
    style_.hAlignment = hAlignment;
    style_.vAlignment = vAlignment;
    relayout();
    return true;
}

// Must run after the changed field is stored, because it reads text_ and style_. The old texture
// stays in place until getTexture() replaces or releases it.
void Label::relayout() {
    layout_ = TextLayout::create(text_, style_);
    Node::setContentSize(layout_.getContentSize());
    textureDirty_ = true;
    setNeedsRedraw();
}

void Label::setString(const std::string& text) {
    // Setting the same text does nothing, so a content size set from outside survives such a call.
    if (text == text_) return;
    text_ = text;
    relayout();
}

void Label::setSystemFontName(const std::string& fontName) {
    if (fontName == style_.fontName) return;
    style_.fontName = fontName;
    relayout();
}

void Label::setSystemFontSize(float fontSize) {
    if (fontSize == style_.fontSize) return;
    style_.fontSize = fontSize;
    relayout();
}

void Label::setDimensions(float width, float height) {
    const Size dimensions(width, height);
    if (dimensions == style_.dimensions) return;
    style_.dimensions = dimensions;
    relayout();
}

void Label::setHorizontalAlignment(TextHAlignment alignment) { setAlignment(alignment, style_.vAlignment); }

void Label::setVerticalAlignment(TextVAlignment alignment) { setAlignment(style_.hAlignment, alignment); }

// Both axes are compared and stored together, so changing the two in one call costs a single
// layout.
void Label::setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (hAlignment == style_.hAlignment && vAlignment == style_.vAlignment) return;
    style_.hAlignment = hAlignment;
    style_.vAlignment = vAlignment;
    relayout();
}

Texture2D* Label::getTexture() {
    if (!textureDirty_) return texture_;
    // Cleared before rendering, so a text that yields no picture is not tried again on each draw,
    // only after the next relayout().
    textureDirty_ = false;
    TextBitmap bitmap;
    if (!text_.empty() && layout_.hasFont()) bitmap = TextRenderer::render(layout_, TextPixelFormat::RGBA8888);
    if (bitmap.isEmpty()) {
        // Drops the previous picture; otherwise a label whose text became empty would keep its old
        // texture.
        if (texture_) {
            texture_->release();
            texture_ = nullptr;
        }
        return nullptr;
    }
    // The texture is rewritten in place only when this label holds the sole reference. Anyone else
    // who retained it keeps the old picture, and the label moves on to a new texture.
    if (texture_ && texture_->getReferenceCount() == 1) {
        texture_->updateWithData(bitmap.pixels.data(), bitmap.pixels.size(), bitmap.width, bitmap.height);
    } else {
        Texture2D* texture = Texture2D::createWithData(bitmap.pixels.data(), bitmap.pixels.size(), bitmap.width,
                                                       bitmap.height);
        assignRetained(texture_, texture);
    }
    return texture_;
}

void Label::draw(Renderer* renderer, const AffineTransform& transform, std::uint32_t) {
    // These checks come before getTexture(), so a fully transparent label is not rasterised.
    if (!renderer || text_.empty() || getDisplayedOpacity() == 0 || textColor_.a == 0) return;
    Texture2D* texture = getTexture();
    if (!texture) return;
    // The quad takes the bitmap's size, not the content size, so one texel covers one unit of node
    // space and the text is not stretched. It hangs from the top edge: with a content height of 20
    // and a bitmap 24 high, the bottom lies at -4.
    const float width = static_cast<float>(texture->getPixelsWide());
    const float height = static_cast<float>(texture->getPixelsHigh());
    const float top = getContentSize().height;
    const Color3B& tint = getDisplayedColor();
    const Color4B color(multiply(tint.r, textColor_.r), multiply(tint.g, textColor_.g),
                        multiply(tint.b, textColor_.b), multiply(getDisplayedOpacity(), textColor_.a));
    V2F_C4B_T2F_Quad quad;
    // Texture v runs downwards from the bitmap's first row, so the bottom corners take v = 1 and
    // the top ones v = 0.
    quad.bl = {Vec2(0.f, top - height), color, {0.f, 1.f}};
    quad.br = {Vec2(width, top - height), color, {1.f, 1.f}};
    quad.tl = {Vec2(0.f, top), color, {0.f, 0.f}};
    quad.tr = {Vec2(width, top), color, {1.f, 0.f}};
    renderer->drawQuad(texture, quad, transform, blend_);
}

}  // namespace engine
