/*
 * Reads sprite atlases and keeps their frames by name, with one reference to each stored frame. An
 * atlas goes from readAtlas() to addFrames(), where readFrame() turns each entry into geometry for
 * a SpriteFrame that addSpriteFrame() stores. The full paths of loaded atlases are kept separately
 * and only answer whether a file was loaded; they do not stop a second load, which replaces the
 * frames of the same names.
 */
#include "engine/scene/SpriteFrameCache.h"

#include <cmath>
#include <optional>
#include <vector>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlistGeometry.h"
#include "engine/platform/PlistParser.h"
#include "engine/platform/Texture2D.h"
#include "engine/platform/TextureCache.h"
#include "engine/scene/SpriteFrame.h"

namespace engine {
namespace {

// Returns a reference to the pointer itself, so destroyInstance() can clear it and a later
// getInstance() can build a new cache.
SpriteFrameCache*& instanceSlot() {
    static SpriteFrameCache* instance = nullptr;
    return instance;
}

// The result points into the map and is valid only while that map and its entry exist.
const Value* member(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// A missing field and one that is not a string both give empty text; callers treat the two alike.
std::string textOf(const ValueMap& map, const char* key) {
    const Value* v = member(map, key);
    return v && v->getType() == Value::Type::STRING ? v->asString() : std::string();
}

// A number field; nullopt when missing or not finite.
std::optional<float> numberOf(const ValueMap& map, const char* key) {
    const Value* v = member(map, key);
    if (!v) return std::nullopt;
    switch (v->getType()) {
        case Value::Type::INTEGER:
        case Value::Type::FLOAT:
        case Value::Type::DOUBLE:
        // Numbers may also be written as text in the atlas.
        case Value::Type::STRING: {
            const double d = v->asDouble();
            if (!std::isfinite(d)) return std::nullopt;
            return static_cast<float>(d);
        }
        default:
            return std::nullopt;
    }
}

bool flagOf(const ValueMap& map, const char* key) {
    const Value* v = member(map, key);
    return v && v->asBool();
}

// The atlas's "metadata" dictionary, or null.
const ValueMap* metadataOf(const ValueMap& dictionary) {
    const Value* metadata = member(dictionary, "metadata");
    return metadata && metadata->getType() == Value::Type::MAP ? &metadata->asValueMap() : nullptr;
}

// An atlas property list, found and parsed: its full path and dictionary.
struct AtlasFile {
    // Also the key under which loadedFiles_ remembers the atlas.
    std::string path;
    ValueMap dictionary;
};

// The atlas of a resource name, or nullopt with a log line when it cannot be
// found or is no dictionary.
std::optional<AtlasFile> readAtlas(const std::string& plist) {
    AtlasFile atlas;
    atlas.path = FileUtils::getInstance()->fullPathForFilename(plist);
    if (atlas.path.empty()) {
        log("SpriteFrameCache: cannot find atlas \"%s\"", plist.c_str());
        return std::nullopt;
    }
    atlas.dictionary = PlistParser::dictionaryFromFile(atlas.path);
    // An empty dictionary counts as a failed read, so an atlas with no entries at all is refused
    // here.
    if (atlas.dictionary.empty()) {
        log("SpriteFrameCache: atlas \"%s\" is not a property list dictionary", plist.c_str());
        return std::nullopt;
    }
    return atlas;
}

// Keeps the slash so a file name can be appended directly: "ui/menu.plist" gives "ui/", and
// "menu.plist" gives an empty string.
std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

struct FrameGeometry {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

// The geometry of one frame entry for the atlas format, or nullopt when a
// required field is missing or malformed.
std::optional<FrameGeometry> readFrame(const ValueMap& entry, int format) {
    FrameGeometry g;
    if (format == 0) {
        auto x = numberOf(entry, "x"), y = numberOf(entry, "y");
        auto w = numberOf(entry, "width"), h = numberOf(entry, "height");
        // Position and size are required in this format, while the offset and original size may be
        // missing.
        if (!x || !y || !w || !h) return std::nullopt;
        g.rect = Rect(*x, *y, *w, *h);
        g.offset = Vec2(numberOf(entry, "offsetX").value_or(0.f), numberOf(entry, "offsetY").value_or(0.f));
        // The sign is dropped, so -64 counts as 64. A missing size becomes 0, which
        // SpriteFrame::init() replaces with the rectangle's size.
        const float ow = std::fabs(numberOf(entry, "originalWidth").value_or(0.f));
        const float oh = std::fabs(numberOf(entry, "originalHeight").value_or(0.f));
        g.originalSize = Size(ow, oh);
        return g;
    }
    // Format 3 uses its own key names; formats 1 and 2 share the others, and rotation is read only
    // from format 2 on.
    const bool v3 = format == 3;
    auto rect = parsePlistRect(textOf(entry, v3 ? "textureRect" : "frame"));
    if (!rect) return std::nullopt;
    g.rect = *rect;
    g.rotated = format >= 2 && flagOf(entry, v3 ? "textureRotated" : "rotated");
    const std::string offsetText = textOf(entry, v3 ? "spriteOffset" : "offset");
    // A missing offset keeps the default, but text that cannot be parsed rejects the whole frame.
    // The size below follows the same rule.
    if (!offsetText.empty()) {
        auto offset = parsePlistPoint(offsetText);
        if (!offset) return std::nullopt;
        g.offset = *offset;
    }
    const std::string sizeText = textOf(entry, v3 ? "spriteSourceSize" : "sourceSize");
    if (!sizeText.empty()) {
        auto size = parsePlistSize(sizeText);
        if (!size) return std::nullopt;
        g.originalSize = *size;
    }
    return g;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    SpriteFrameCache*& instance = instanceSlot();
    if (instance == nullptr) instance = new SpriteFrameCache();
    return instance;
}

void SpriteFrameCache::destroyInstance() {
    SpriteFrameCache*& instance = instanceSlot();
    // The destructor releases the stored frames; frames retained elsewhere live on. Deleting a
    // null pointer does nothing.
    delete instance;
    instance = nullptr;
}

SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    const std::optional<AtlasFile> atlas = readAtlas(plist);
    if (!atlas) return false;
    const std::string& path = atlas->path;
    const ValueMap* metadata = metadataOf(atlas->dictionary);
    const std::string textureName = metadata ? textOf(*metadata, "textureFileName") : std::string();
    std::string texturePath;
    if (!textureName.empty()) {
        // Beside the atlas first, then wherever the search paths find it.
        texturePath = directoryOf(path) + textureName;
        if (!FileUtils::getInstance()->isFileExist(texturePath)) texturePath = textureName;
    } else {
        const size_t dot = path.find_last_of('.');
        const size_t slash = path.find_last_of('/');
        // A dot counts as an extension only after the last slash: "ui/menu.plist" becomes
        // "ui/menu.png", while "ui.v2/menu" becomes "ui.v2/menu.png".
        texturePath = (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path) + ".png";
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        log("SpriteFrameCache: no picture for atlas \"%s\"", plist.c_str());
        return false;
    }
    return addFrames(atlas->dictionary, texture, path);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName) {
    // The given picture is used whatever texture name the atlas metadata holds, and it is loaded
    // before the atlas is read.
    Texture2D* texture = TextureCache::getInstance()->addImage(textureFileName);
    if (!texture) {
        log("SpriteFrameCache: no picture \"%s\" for atlas \"%s\"", textureFileName.c_str(), plist.c_str());
        return false;
    }
    return addSpriteFramesWithFile(plist, texture);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, Texture2D* texture) {
    if (!texture) return false;
    const std::optional<AtlasFile> atlas = readAtlas(plist);
    return atlas && addFrames(atlas->dictionary, texture, atlas->path);
}

bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture) {
    if (!texture) return false;
    // The empty key means no file is recorded, so isSpriteFramesWithFileLoaded() does not learn of
    // these frames.
    return addFrames(dictionary, texture, std::string());
}

// Bad entries are logged and skipped, so true means the atlas had a usable structure, not that
// every frame was added. Frames already stored under other names stay.
bool SpriteFrameCache::addFrames(const ValueMap& dictionary, Texture2D* texture, const std::string& plistKey) {
    const Value* frames = member(dictionary, "frames");
    if (!frames || frames->getType() != Value::Type::MAP) {
        log("SpriteFrameCache: atlas without a \"frames\" dictionary");
        return false;
    }
    const ValueMap* metadata = metadataOf(dictionary);
    const float formatNumber = metadata ? numberOf(*metadata, "format").value_or(0.f) : 0.f;
    // Checked before the cast to int, which then cuts the fraction: 2.7 is read as format 2, while
    // 3.5 is refused. A missing format counts as 0.
    if (!(formatNumber >= 0.f && formatNumber <= 3.f)) {
        log("SpriteFrameCache: unsupported atlas format %g", formatNumber);
        return false;
    }
    const int format = static_cast<int>(formatNumber);
    for (const auto& [name, entry] : frames->asValueMap()) {
        if (entry.getType() != Value::Type::MAP) {
            log("SpriteFrameCache: frame \"%s\" is not a dictionary", name.c_str());
            continue;
        }
        auto geometry = readFrame(entry.asValueMap(), format);
        // Null comes from unreadable geometry or from an empty rectangle refused by SpriteFrame;
        // both are reported below.
        SpriteFrame* frame = geometry ? SpriteFrame::createWithTexture(texture, geometry->rect, geometry->rotated,
                                                                       geometry->offset, geometry->originalSize)
                                      : nullptr;
        if (!frame) {
            log("SpriteFrameCache: frame \"%s\" has bad geometry", name.c_str());
            continue;
        }
        addSpriteFrame(frame, name);
    }
    if (!plistKey.empty()) loadedFiles_.insert(plistKey);
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    // Resolves the name just as readAtlas() does, so the path matches the stored key.
    const std::string path = FileUtils::getInstance()->fullPathForFilename(plist);
    return !path.empty() && loadedFiles_.count(path) > 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retained before the old frame is released: adding the same frame again under its name could
    // otherwise destroy it. try_emplace() leaves an existing entry untouched, so the replacement
    // is done by hand.
    frame->retain();
    auto [it, inserted] = frames_.try_emplace(name, frame);
    if (!inserted) {
        it->second->release();
        it->second = frame;
    }
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    if (it == frames_.end()) {
        log("SpriteFrameCache: no sprite frame \"%s\"", name.c_str());
        return nullptr;
    }
    // The caller gets no reference of its own and must retain the frame to keep it beyond its
    // removal from the cache.
    return it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    SpriteFrame* frame = it->second;
    // The entry goes before the release, so the map never holds a pointer to a destroyed frame.
    frames_.erase(it);
    frame->release();
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(plist);
    if (path.empty()) return;
    // The names come from the file as it is now, so it must still be found and readable to remove
    // its frames. Removal goes by name alone, even if the frame under that name was added from
    // elsewhere.
    const ValueMap dictionary = PlistParser::dictionaryFromFile(path);
    const Value* frames = member(dictionary, "frames");
    if (frames && frames->getType() == Value::Type::MAP) {
        for (const auto& entry : frames->asValueMap()) removeSpriteFrameByName(entry.first);
    }
    loadedFiles_.erase(path);
}

void SpriteFrameCache::removeSpriteFrames() {
    // The pointers are moved aside and both containers emptied first, so the cache is already
    // empty and consistent while the releases destroy frames.
    std::vector<SpriteFrame*> old;
    old.reserve(frames_.size());
    for (auto& entry : frames_) old.push_back(entry.second);
    frames_.clear();
    loadedFiles_.clear();
    for (SpriteFrame* frame : old) frame->release();
}

}  // namespace engine
