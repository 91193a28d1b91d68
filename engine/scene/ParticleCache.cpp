/*
 * Finds parsed particle lists in a map by path and parses the file on a miss, so callers share one
 * mutable List. The generation check in listAt runs before the lookup, which keeps entries of an
 * older file state from being returned.
 */
#include "engine/scene/ParticleCache.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/PlistParser.h"

namespace engine {
namespace {

ParticleCache*& instanceSlot() {
    static ParticleCache* instance = nullptr;
    return instance;
}

}  // namespace

ParticleCache* ParticleCache::getInstance() {
    ParticleCache*& instance = instanceSlot();
    if (instance == nullptr) instance = new ParticleCache();
    return instance;
}

void ParticleCache::destroyInstance() {
    ParticleCache*& instance = instanceSlot();
    delete instance;
    instance = nullptr;
}

ParticleCache::List* ParticleCache::listAt(const std::string& fullPath) {
    const std::uint64_t generation = FileUtils::getInstance()->getLookupGeneration();
    if (generation != generation_) {
        // Every pointer handed out earlier dangles from here on.
        lists_.clear();
        generation_ = generation;
    }
    if (auto it = lists_.find(fullPath); it != lists_.end()) return &it->second;
    ValueMap dictionary = PlistParser::dictionaryFromFile(fullPath);
    if (dictionary.empty()) return nullptr;
    const std::size_t slash = fullPath.find_last_of('/');
    // "/res/fx/star.plist" gives "/res/fx/"; a path without a slash gives "".
    std::string directory = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    return &lists_.emplace(fullPath, List{std::move(dictionary), std::move(directory), false, {}, {}}).first->second;
}

}  // namespace engine
