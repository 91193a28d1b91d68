#pragma once
// The process-wide set of open font faces, one per (file, face index), found
// by font name through FontResolver. Faces live until clear(). Main thread only.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/text/FontFace.h"
#include "engine/text/FontResolver.h"

namespace engine {

class FontCache {
public:
    static FontCache* getInstance();

    // The face for a font name; null when no font is installed or it does not open.
    FontFace* getFace(const std::string& fontName);
    FontFace* getFace(const FontLocation& location);

    // Closes every face; earlier pointers become invalid.
    void clear();

private:
    FontCache() = default;
    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> faces_;
};

}  // namespace engine
