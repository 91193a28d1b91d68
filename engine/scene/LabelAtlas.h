#pragma once
// Text drawn from a character atlas: a picture cut into cells of
// itemWidth × itemHeight pixels, read left to right and top to bottom, the
// first cell showing `startCharMap` and each next cell the next character
// code. Each byte of the text takes one cell: content size = number of bytes
// × itemWidth by itemHeight. A character with no cell in the picture keeps
// its place and draws nothing. create() returns an autoreleased label, or
// null when the picture cannot be loaded or a cell size is not positive.

#include <string>
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;

class LabelAtlas : public Node {
public:
    static LabelAtlas* create(const std::string& text, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startCharMap);

    bool initWithString(const std::string& text, const std::string& charMapFile, int itemWidth, int itemHeight,
                        int startCharMap);
    ~LabelAtlas() override;

    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    Texture2D* getTexture() const { return texture_; }
    int getItemWidth() const { return itemWidth_; }
    int getItemHeight() const { return itemHeight_; }
    // Cell index of a character in the atlas, or -1 when it has none.
    int cellIndexOf(unsigned char character) const;
    // Number of characters drawn (those with a cell).
    std::size_t getQuadCount() const { return quadCount_; }

    void setBlendFunc(const BlendFunc& blend) {
        blend_ = blend;
        setNeedsRedraw();
    }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer* renderer, const AffineTransform& transform, std::uint32_t flags) override;

    // Vertices of the drawn characters, four per character (bl, br, tl, tr)
    // in node space, in text order.
    const std::vector<V2F_C4B_T2F>& getVertices() const { return vertices_; }

protected:
    LabelAtlas() = default;

private:
    void updateAtlas();

    std::string text_;
    Texture2D* texture_ = nullptr;  // retained
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    int startCharMap_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    std::vector<V2F_C4B_T2F> vertices_;
    std::vector<std::uint16_t> indices_;
    std::size_t quadCount_ = 0;
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
};

}  // namespace engine
