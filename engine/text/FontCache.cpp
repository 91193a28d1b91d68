/*
 * Opens each font face once and hands out plain pointers that the cache owns. A name goes through
 * FontResolver to a location, and the location is the key, so two names that resolve to the same
 * face share it.
 */
#include "engine/text/FontCache.h"

#include "engine/base/Log.h"

namespace engine {

FontCache* FontCache::getInstance() {
    static FontCache* instance = new FontCache();
    return instance;
}

FontFace* FontCache::getFace(const std::string& fontName) {
    return getFace(FontResolver::getInstance()->resolve(fontName));
}

FontFace* FontCache::getFace(const FontLocation& location) {
    if (!location.isValid()) return nullptr;
    const auto key = std::make_pair(location.file, location.faceIndex);
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    std::unique_ptr<FontFace> face = FontFace::open(location.file, location.faceIndex);
    if (!face) log("FontCache: cannot open face %d of %s", location.faceIndex, location.file.c_str());
    // A face that does not open is remembered too, so it is tried only once.
    return faces_.emplace(key, std::move(face)).first->second.get();
}

// Forgets failed faces as well, so they are tried again.
void FontCache::clear() { faces_.clear(); }

}  // namespace engine
