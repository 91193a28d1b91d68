#pragma once
// The process-wide cache of textures made from picture files, keyed by the
// file's full path (or by a caller's key for addImage(Image, key)). The cache
// holds one reference to each texture; a returned pointer stays valid while
// the texture is cached or while the caller retains it. Main thread only.
//
// A picture loaded by name is found again by that name without a file
// lookup, until the texture leaves the cache or FileUtils forgets its
// lookups (search paths changed, a file written or removed through it).
//
// Pictures from outside (downloads) go in as budgeted textures: their bytes
// (width × height × 4) are counted against a budget of their own, and when a
// new one does not fit, the budgeted textures that nobody but the cache holds
// are dropped, the least recently used first. Textures in use are never
// dropped, so a picture that still does not fit is refused.

#include <cstddef>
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

    // A texture made from a decoded image, cached under `key` and counted
    // against the budget (see above). An existing texture under the key is
    // returned as is. Null when the image is empty, the key is empty, or the
    // picture does not fit even after dropping every unused budgeted texture.
    Texture2D* addBudgetedImage(const Image& image, const std::string& key);
    // Whether `bytes` more would fit under the budget once the unused budgeted
    // textures are dropped, least recently used first, as far as needed.
    bool makeRoomInBudget(std::size_t bytes);
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t{64} << 20;
    void setBudgetBytes(std::size_t bytes) { budgetBytes_ = bytes; }
    std::size_t getBudgetBytes() const { return budgetBytes_; }
    // Bytes of the budgeted textures the cache holds now.
    std::size_t getBudgetedBytes() const { return budgetedBytes_; }

    // The cached texture of a key or of a resource name; null when none. A
    // budgeted texture found counts as used now.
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
    // Takes the entry out of the cache (and the budget) and releases it.
    std::unordered_map<std::string, Texture2D*>::iterator drop(std::unordered_map<std::string, Texture2D*>::iterator it);
    void touch(const std::string& key) const;

    struct Budgeted {
        std::size_t bytes;
        std::uint64_t lastUse;
    };

    std::unordered_map<std::string, Texture2D*> textures_;  // one reference each
    std::unordered_map<std::string, Texture2D*> byName_;    // names given to addImage(name), not retained
    std::uint64_t namesGeneration_ = 0;                     // FileUtils' lookup generation of byName_
    mutable std::unordered_map<std::string, Budgeted> budgeted_;  // keys of textures_ counted in the budget
    mutable std::uint64_t useClock_ = 0;
    std::size_t budgetBytes_ = kDefaultBudgetBytes;
    std::size_t budgetedBytes_ = 0;
};

}  // namespace engine
