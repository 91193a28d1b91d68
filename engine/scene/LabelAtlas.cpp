/*
 * Builds one textured quad per character from a grid picture and draws them all in a single call.
 * Initialisation loads the picture and works out the grid, which the vertex building depends on; a
 * text change then rebuilds only the geometry. The vertices hold positions and texture coordinates
 * between draws, while their colour is filled in by each draw.
 */
#include "engine/scene/LabelAtlas.h"

#include "engine/base/CreateHelpers.h"
#include "engine/base/Log.h"
#include "engine/platform/Texture2D.h"
#include "engine/platform/TextureCache.h"

namespace engine {
namespace {

// 16-bit indices reach 65536 vertices: 16384 characters.
constexpr std::size_t kMaxCharacters = 16384;

}  // namespace

LabelAtlas* LabelAtlas::create(const std::string& text, const std::string& charMapFile, int itemWidth,
                               int itemHeight, int startCharMap) {
    return finishCreate(new LabelAtlas(), [&](LabelAtlas* l) {
        return l->initWithString(text, charMapFile, itemWidth, itemHeight, startCharMap);
    });
}

LabelAtlas::~LabelAtlas() {
    if (texture_) texture_->release();
}

bool LabelAtlas::initWithString(const std::string& text, const std::string& charMapFile, int itemWidth,
                                int itemHeight, int startCharMap) {
    if (!Node::init()) return false;
    // Checked first because the cell sizes are divisors below.
    if (itemWidth <= 0 || itemHeight <= 0) {
        log("LabelAtlas: bad cell size %dx%d", itemWidth, itemHeight);
        return false;
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(charMapFile);
    if (!texture) return false;
    assignRetained(texture_, texture);
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    startCharMap_ = startCharMap;
    // Whole cells only: a picture 100 pixels wide with 32-pixel cells has 3 columns, and the last
    // 4 pixels are unused.
    columns_ = texture->getPixelsWide() / itemWidth;
    rows_ = texture->getPixelsHigh() / itemHeight;
    setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    text_ = text;
    updateAtlas();
    setNeedsRedraw();
    return true;
}

// With startCharMap 48 and 12 cells, '5' (code 53) gives 5 and 'A' (65) gives -1. A picture
// smaller than one cell has no valid index at all, which also keeps updateAtlas() from dividing by
// zero columns.
int LabelAtlas::cellIndexOf(unsigned char character) const {
    const int index = static_cast<int>(character) - startCharMap_;
    if (index < 0 || index >= columns_ * rows_) return -1;
    return index;
}

void LabelAtlas::setString(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    updateAtlas();
    setNeedsRedraw();
}

// Needs the texture and grid to be set. Text past kMaxCharacters bytes gets neither quads nor
// width.
void LabelAtlas::updateAtlas() {
    const std::size_t length = text_.size() < kMaxCharacters ? text_.size() : kMaxCharacters;
    // Keeps the buffers' storage: a new text of no more characters allocates nothing.
    vertices_.clear();
    quadCount_ = 0;
    const float tw = static_cast<float>(texture_->getPixelsWide());
    const float th = static_cast<float>(texture_->getPixelsHigh());
    const float w = static_cast<float>(itemWidth_);
    const float h = static_cast<float>(itemHeight_);
    for (std::size_t i = 0; i < length; ++i) {
        const int cell = cellIndexOf(static_cast<unsigned char>(text_[i]));
        if (cell < 0) continue;
        // For cell 13 in a 320 × 64 picture of 32-pixel cells (10 columns), column 3 and row 1
        // give left 0.3 and top 0.5.
        const float left = static_cast<float>(cell % columns_) * w / tw;
        const float right = left + w / tw;
        const float top = static_cast<float>(cell / columns_) * h / th;
        const float bottom = top + h / th;
        // Placed by position in the text, not by quad count, so a skipped character leaves a gap.
        const float x = static_cast<float>(i) * w;
        const Color4B color;
        vertices_.push_back({Vec2(x, 0.f), color, {left, bottom}});
        vertices_.push_back({Vec2(x + w, 0.f), color, {right, bottom}});
        vertices_.push_back({Vec2(x, h), color, {left, top}});
        vertices_.push_back({Vec2(x + w, h), color, {right, top}});
        ++quadCount_;
    }
    // Indices depend only on the quad's number, so the list grows and is never rebuilt. The second
    // quad has base 4 and gets 4, 5, 6, 5, 7, 6; the last possible one ends at vertex 65535, the
    // 16-bit limit.
    while (indices_.size() < quadCount_ * 6) {
        const auto base = static_cast<std::uint16_t>(indices_.size() / 6 * 4);
        for (std::uint16_t k : {0, 1, 2, 1, 3, 2}) indices_.push_back(static_cast<std::uint16_t>(base + k));
    }
    Node::setContentSize(Size(static_cast<float>(length) * w, h));
}

void LabelAtlas::draw(Renderer* renderer, const AffineTransform& transform, std::uint32_t) {
    if (!renderer || quadCount_ == 0 || getDisplayedOpacity() == 0) return;
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    for (V2F_C4B_T2F& v : vertices_) v.color = color;
    // The index count comes from quadCount_, because indices_ may still be longer from an earlier
    // text.
    renderer->drawTriangles(texture_, vertices_.data(), vertices_.size(), indices_.data(), quadCount_ * 6,
                            transform, blend_);
}

}  // namespace engine
