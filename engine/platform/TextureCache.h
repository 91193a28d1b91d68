#pragma once
// The process-wide cache of textures made from picture files, keyed by the
// file's full path (or by a caller's key for addImage(Image, key)). The cache
// holds one reference to each texture; a returned pointer stays valid while
// the texture is cached or while the caller retains it. Main thread only.
//
// A picture loaded by name is found again by that name without a file
// lookup, until the texture leaves the cache or FileUtils forgets its
// lookups (search paths changed, a file written or removed through it).

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine {

class Image;
class Texture2D;

class TextureCache {
public:
    static TextureCache* getInstance();
    // Drops every cached texture and the instance (tests tear down with it).
    static void destroyInstance();

    // The texture of a picture file: a resource name (resolved through
    // FileUtils) or a full path. Decoded on first use, then the cached object.
    // Null, and a log line, when the file is missing or does not decode.
    Texture2D* addImage(const std::string& name);

    // A texture made from a decoded image, cached under `key` (any text). An
    // existing texture under that key is returned as is. Null when the image
    // is empty or the key is empty.
    Texture2D* addImage(const Image& image, const std::string& key);

    // The cached texture of a key or of a resource name; null when none.
    Texture2D* getTextureForKey(const std::string& key) const;

    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    // Drops the textures that nobody but the cache holds.
    void removeUnusedTextures();

    size_t getTextureCount() const { return textures_.size(); }

    ~TextureCache();

private:
    TextureCache() = default;
    std::string keyFor(const std::string& name) const;
    // The texture last loaded under this name, while still valid; else null.
    Texture2D* rememberedByName(const std::string& name);
    void forgetNamesOf(const Texture2D* texture);

    std::unordered_map<std::string, Texture2D*> textures_;  // one reference each
    std::unordered_map<std::string, Texture2D*> byName_;    // names given to addImage(name), not retained
    std::uint64_t namesGeneration_ = 0;                     // FileUtils' lookup generation of byName_
};

}  // namespace engine
