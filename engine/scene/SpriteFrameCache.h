#pragma once
// The process-wide set of named sprite frames, filled from sprite atlases:
// property lists with a "frames" dictionary (picture name → frame) and a
// "metadata" dictionary whose "format" is 0 to 3 and whose "textureFileName"
// names the atlas picture, found beside the property list (else through the
// search paths). Format 1 and 2 frames carry "frame" "{{x,y},{w,h}}",
// "offset" "{x,y}", "rotated" (format 2), "sourceColorRect" and "sourceSize"
// "{w,h}"; format 3 carries "textureRect", "spriteOffset", "textureRotated",
// "spriteSourceSize"; format 0 has numbers "x", "y", "width", "height",
// "offsetX", "offsetY", "originalWidth", "originalHeight".
// The cache retains its frames; a returned pointer is valid while the frame
// stays cached or while the caller retains it. Main thread only.

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/base/Value.h"

namespace engine {

class SpriteFrame;
class Texture2D;

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();
    // Drops every frame and the instance (tests tear down with it).
    static void destroyInstance();

    // Adds the frames of an atlas; the picture comes from the metadata, or
    // is the property list's name with ".png" in place of its extension.
    // False (and a log line) when the file is missing or malformed or the
    // picture cannot be loaded; a frame with bad geometry is skipped with a
    // log line. Frames already cached under a name are replaced.
    bool addSpriteFramesWithFile(const std::string& plist);
    // As above with the picture given (a resource name or full path).
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileName);
    bool addSpriteFramesWithFile(const std::string& plist, Texture2D* texture);
    // Adds the frames of an already parsed atlas dictionary.
    bool addSpriteFramesWithDictionary(const ValueMap& dictionary, Texture2D* texture);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;

    // Caches one frame under a name (replacing any other); null is refused.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    // The frame of a name, or null (with a log line) when none is cached.
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;

    void removeSpriteFrameByName(const std::string& name);
    // Removes the frames that the atlas file names.
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    std::size_t getSpriteFrameCount() const { return frames_.size(); }

    ~SpriteFrameCache();

private:
    SpriteFrameCache() = default;
    bool addFrames(const ValueMap& dictionary, Texture2D* texture, const std::string& plistKey);

    std::unordered_map<std::string, SpriteFrame*> frames_;  // retained
    std::unordered_set<std::string> loadedFiles_;             // full paths of added atlases
};

}  // namespace engine
