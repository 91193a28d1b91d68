/*
 * Finds or makes textures by key and holds one reference to each. A lookup by file name tries the
 * remembered names first, then the resolved path, and only then decodes the file. Budgeted
 * textures live in the same map as the others, with a side table for their bytes and last use.
 * Entries removed one at a time go through drop(), which keeps the map, the budget and the
 * remembered names in agreement; emptying the cache resets all three at once.
 */
#include "engine/platform/TextureCache.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Image.h"
#include "engine/platform/Texture2D.h"

namespace engine {
namespace {

// Hands out the pointer itself by reference, so that creating and destroying the instance change
// the same slot.
TextureCache*& instanceSlot() {
    static TextureCache* instance = nullptr;
    return instance;
}

}  // namespace

TextureCache* TextureCache::getInstance() {
    TextureCache*& instance = instanceSlot();
    if (instance == nullptr) instance = new TextureCache();
    return instance;
}

void TextureCache::destroyInstance() {
    TextureCache*& instance = instanceSlot();
    delete instance;
    instance = nullptr;
}

TextureCache::~TextureCache() { removeAllTextures(); }

// Empty when there is no name or, as addImage() takes it, when the file is not found. No entry has
// an empty key, because every add refuses one.
std::string TextureCache::keyFor(const std::string& name) const {
    if (name.empty()) return {};
    return FileUtils::getInstance()->fullPathForFilename(name);
}

// The remembered names hold only while FileUtils would resolve them the same way. When its
// generation has moved on, all of them go and the caller resolves the name afresh; the textures
// themselves stay cached under their paths.
Texture2D* TextureCache::rememberedByName(const std::string& name) {
    const std::uint64_t generation = FileUtils::getInstance()->getLookupGeneration();
    if (generation != namesGeneration_) {
        byName_.clear();
        namesGeneration_ = generation;
        return nullptr;
    }
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

// byName_ holds plain pointers without a reference, so a name left behind here would lead to a
// destroyed texture.
void TextureCache::forgetNamesOf(const Texture2D* texture) {
    std::erase_if(byName_, [texture](const auto& entry) { return entry.second == texture; });
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (Texture2D* known = rememberedByName(name)) return known;
    const std::string path = keyFor(name);
    if (path.empty()) {
        log("TextureCache: cannot find picture \"%s\"", name.c_str());
        return nullptr;
    }
    // Another name may have led to the same file, or the names were just forgotten; either way the
    // texture is shared and the new name remembered, without decoding again.
    if (auto it = textures_.find(path); it != textures_.end()) {
        byName_.emplace(name, it->second);
        return it->second;
    }

    Image image;
    if (!image.initWithImageFile(path)) {
        log("TextureCache: cannot decode picture \"%s\"", path.c_str());
        return nullptr;
    }
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        log("TextureCache: cannot make a texture of \"%s\"", path.c_str());
        return nullptr;
    }
    textures_.emplace(path, texture);  // the cache keeps the creation reference
    byName_.emplace(name, texture);
    return texture;
}

Texture2D* TextureCache::addImage(const Image& image, const std::string& key) {
    if (key.empty()) return nullptr;
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    auto* texture = new Texture2D();
    if (!texture->initWithImage(image)) {
        texture->release();
        return nullptr;
    }
    textures_.emplace(key, texture);
    return texture;
}

Texture2D* TextureCache::addBudgetedImage(const Image& image, const std::string& key) {
    if (key.empty()) return nullptr;
    // A key already cached by a plain addImage() is returned too, but stays outside the budget,
    // since touch() changes only entries that are counted.
    if (auto it = textures_.find(key); it != textures_.end()) {
        touch(key);
        return it->second;
    }
    if (!image.isValid()) return nullptr;
    const std::size_t bytes = image.getPixels().size();
    // Room is made before the texture exists, so the new one cannot be picked for dropping. Later
    // calls can pick it: the caller gets no reference of its own and must retain the texture to
    // keep it.
    if (!makeRoomInBudget(bytes)) {
        log("TextureCache: no room for \"%s\" (%zu bytes; %zu of %zu in use)", key.c_str(), bytes, budgetedBytes_,
            budgetBytes_);
        return nullptr;
    }
    Texture2D* texture = addImage(image, key);
    if (texture == nullptr) return nullptr;
    // Counted only once the texture is in the map, so a failed creation leaves the budget
    // unchanged.
    budgeted_.emplace(key, Budgeted{bytes, ++useClock_});
    budgetedBytes_ += bytes;
    return texture;
}

bool TextureCache::makeRoomInBudget(std::size_t bytes) {
    // A picture larger than the whole budget is refused before anything is dropped in vain.
    if (bytes > budgetBytes_) return false;
    // Drops one texture per round. With a budget of 100, 90 in use and 30 wanted, it goes on until
    // at most 70 are in use. If only textures in use remain, the answer is false, and those
    // dropped so far stay dropped.
    while (budgetedBytes_ + bytes > budgetBytes_) {
        // The least recently used of the textures nobody else holds. The
        // budgeted textures are few (the budget holds them), so a scan will do.
        auto oldest = textures_.end();
        std::uint64_t oldestUse = 0;
        for (const auto& [key, entry] : budgeted_) {
            auto it = textures_.find(key);
            // A count of 1 is the cache's own reference, so nobody else has retained the texture.
            if (it == textures_.end() || it->second->getReferenceCount() != 1) continue;
            if (oldest == textures_.end() || entry.lastUse < oldestUse) {
                oldest = it;
                oldestUse = entry.lastUse;
            }
        }
        if (oldest == textures_.end()) return false;
        drop(oldest);
    }
    return true;
}

// The clock goes up by one at each use, so no two entries share a lastUse and the oldest is
// unambiguous.
void TextureCache::touch(const std::string& key) const {
    if (auto it = budgeted_.find(key); it != budgeted_.end()) it->second.lastUse = ++useClock_;
}

std::unordered_map<std::string, Texture2D*>::iterator TextureCache::drop(
    std::unordered_map<std::string, Texture2D*>::iterator it) {
    // The budget entry is found through the key of the map entry, so this has to come before the
    // erase below.
    if (auto budgeted = budgeted_.find(it->first); budgeted != budgeted_.end()) {
        budgetedBytes_ -= budgeted->second.bytes;
        budgeted_.erase(budgeted);
    }
    Texture2D* texture = it->second;
    // Returns the entry after the erased one, which lets the loops that remove while iterating
    // carry on safely.
    it = textures_.erase(it);
    // The same texture may still be cached under another key; names go with this one.
    forgetNamesOf(texture);
    texture->release();
    return it;
}

// An exact key wins; only when there is none is the text resolved as a resource name. The use is
// recorded under the key that matched, since budgeted_ has the same keys as textures_.
Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    if (key.empty()) return nullptr;
    if (auto it = textures_.find(key); it != textures_.end()) {
        touch(key);
        return it->second;
    }
    const std::string path = keyFor(key);
    if (path.empty()) return nullptr;
    auto it = textures_.find(path);
    if (it == textures_.end()) return nullptr;
    touch(path);
    return it->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    if (texture == nullptr) return;
    // The map is keyed by text, so finding a texture means a scan; it runs to the end to catch
    // every key that holds it.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second == texture) {
            it = drop(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end() && !key.empty()) it = textures_.find(keyFor(key));
    if (it == textures_.end()) return;
    drop(it);
}

void TextureCache::removeAllTextures() {
    byName_.clear();
    budgeted_.clear();
    budgetedBytes_ = 0;
    // The entries move to a local map first, so the cache is already empty and consistent while
    // the textures are released.
    auto textures = std::move(textures_);
    textures_.clear();
    for (auto& entry : textures) entry.second->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->getReferenceCount() == 1) {
            it = drop(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
