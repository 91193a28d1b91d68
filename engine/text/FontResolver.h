#pragma once
// Turns the font name a label asks for into a font file and face index.
// A name ending in ".ttf", ".ttc" or ".otf" that FileUtils finds is used as
// is (face 0); one it does not find is looked up by its file stem. Any other name ("Arial", the name every label of the game
// uses) goes through fontconfig, and a font that has the game's Chinese glyphs
// is preferred over a closer match without them, since titles are Chinese.
// Results are cached per name. Main thread only.

#include <string>
#include <unordered_map>

namespace engine {

struct FontLocation {
    std::string file;   // full path; empty when no font was found
    int faceIndex = 0;  // face inside a collection (.ttc); 0 for single fonts
    bool isValid() const { return !file.empty(); }
    bool operator==(const FontLocation& o) const { return file == o.file && faceIndex == o.faceIndex; }
};

class FontResolver {
public:
    static FontResolver* getInstance();

    // The font for a name; an invalid location (and one log line per name)
    // when no font at all is installed.
    FontLocation resolve(const std::string& fontName);

    // True when the font at `location` has a glyph for every code point of the
    // UTF-8 text (checked through fontconfig's charset of that face).
    static bool fontHasGlyphs(const FontLocation& location, const std::string& utf8);

    // The Chinese texts a preferred font must be able to show.
    static const char* requiredChineseSample();

    void clearCache() { cache_.clear(); }

private:
    FontResolver() = default;
    FontLocation resolveUncached(const std::string& fontName) const;

    std::unordered_map<std::string, FontLocation> cache_;
};

}  // namespace engine
