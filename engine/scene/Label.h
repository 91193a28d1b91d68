#pragma once
// A line or block of text in a system font (found by name through
// FontResolver; every name falls back to an installed font with Chinese
// glyphs). The content size is the size TextLayout measures: the text's own
// size, or the dimensions where they are given (a width > 0 wraps the text;
// a height > 0 fixes the box height, the text aligned inside it).
//
// Measuring happens whenever the text or style changes; the picture is
// rasterised only when a renderer draws the label or getTexture() asks for
// it, and kept until the text or style changes again, so headless games
// measure labels without rasterising them. The text colour and the node's
// colour and opacity multiply. create…() returns an autoreleased label.

#include <string>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"
#include "engine/text/TextLayout.h"

namespace engine {

class Texture2D;

class Label : public Node {
public:
    // An empty label in "Arial" 12.
    static Label* create();
    static Label* createWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                       const Size& dimensions = Size::ZERO,
                                       TextHAlignment hAlignment = TextHAlignment::LEFT,
                                       TextVAlignment vAlignment = TextVAlignment::TOP);

    bool init() override;
    bool initWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment);
    ~Label() override;

    // UTF-8 text; "\n" breaks lines.
    void setString(const std::string& text);
    const std::string& getString() const { return text_; }

    void setSystemFontName(const std::string& fontName);
    const std::string& getSystemFontName() const { return style_.fontName; }
    // Points (= pixels), clamped to 1..1024 by the font.
    void setSystemFontSize(float fontSize);
    float getSystemFontSize() const { return style_.fontSize; }

    // 0 on a side means as large as the text needs. The content size follows
    // the text: a size set from outside is replaced at the next change of
    // text or style.
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return style_.dimensions; }
    void setWidth(float width) { setDimensions(width, style_.dimensions.height); }

    void setHorizontalAlignment(TextHAlignment alignment);
    TextHAlignment getHorizontalAlignment() const { return style_.hAlignment; }
    void setVerticalAlignment(TextVAlignment alignment);
    TextVAlignment getVerticalAlignment() const { return style_.vAlignment; }
    void setAlignment(TextHAlignment hAlignment, TextVAlignment vAlignment);

    // Default opaque white.
    void setTextColor(const Color4B& color) {
        textColor_ = color;
        setNeedsRedraw();
    }
    const Color4B& getTextColor() const { return textColor_; }

    // The measured layout: lines, glyph positions, font metrics.
    const TextLayout& getLayout() const { return layout_; }
    std::size_t getStringNumLines() const { return layout_.getLines().size(); }

    // The rasterised text (rendered now if needed); null for empty text or
    // when no font is installed.
    Texture2D* getTexture();

    void setBlendFunc(const BlendFunc& blend) {
        blend_ = blend;
        setNeedsRedraw();
    }
    const BlendFunc& getBlendFunc() const { return blend_; }

    void draw(Renderer* renderer, const AffineTransform& transform, std::uint32_t flags) override;

protected:
    Label() = default;

private:
    void relayout();

    std::string text_;
    TextStyle style_;
    TextLayout layout_;
    Color4B textColor_ = Color4B::WHITE;
    BlendFunc blend_ = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    Texture2D* texture_ = nullptr;  // retained; the rasterised layout_
    bool textureDirty_ = true;
};

}  // namespace engine
