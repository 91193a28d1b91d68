/*
 * Builds particle systems from dictionaries held in one map for the process, keyed by resolved
 * path. create asks parsedList for the entry, then hands its dictionary and directory to the new
 * system; a failure at either step gives null.
 */
#include "game/CachedParticleSystem.h"

#include <unordered_map>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/PlistParser.h"

namespace {

struct ParsedList {
    engine::ValueMap dictionary;
    std::string directory;
};

const ParsedList* parsedList(const std::string& plistFile) {
    static std::unordered_map<std::string, ParsedList> lists;
    const std::string path = engine::FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (path.empty()) return nullptr;
    auto found = lists.find(path);
    if (found == lists.end()) {
        engine::ValueMap dictionary = engine::PlistParser::dictionaryFromFile(path);
        // A failed parse is not stored, so the next call reads the file again.
        if (dictionary.empty()) return nullptr;
        // Keeps the slash: "fx/star.plist" gives "fx/", and a bare file name gives an empty
        // directory.
        const std::size_t slash = path.find_last_of('/');
        found = lists.emplace(path, ParsedList{std::move(dictionary),
                                               slash == std::string::npos ? "" : path.substr(0, slash + 1)})
                    .first;
    }
    // Map elements keep their address when the table grows, so earlier pointers stay valid.
    return &found->second;
}

}  // namespace

CachedParticleSystem* CachedParticleSystem::create(const std::string& plistFile) {
    const ParsedList* list = parsedList(plistFile);
    if (!list) {
        engine::log("CachedParticleSystem: \"%s\" is not a particle list", plistFile.c_str());
        return nullptr;
    }
    auto* system = new CachedParticleSystem();
    if (!system->initWithDictionary(list->dictionary, list->directory)) {
        delete system;
        return nullptr;
    }
    system->autorelease();
    return system;
}
