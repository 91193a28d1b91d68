#pragma once
// The process-wide cache of parsed particle lists, keyed by the list's full
// path: ParticleSystem::create(plist) parses a list once and makes every
// further system of it from the parsed dictionary (a game bursts particles
// on every played note). A list is read again once FileUtils forgets its
// lookups (search paths changed, a file written or removed through it) or
// after purge(). Pointers returned stay valid until the next call that may
// read a list, or until purge(). Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/base/Value.h"
#include "engine/scene/ParticleSystem.h"

namespace engine {

class ParticleCache {
public:
    struct List {
        ValueMap dictionary;
        std::string directory;  // where the list lies, with a trailing '/'
        // Filled by the first system made of the list: its settings and the
        // picture file (full path; empty for the embedded picture).
        bool prepared = false;
        ParticleSystem::Settings settings;
        std::string picture;
    };

    static ParticleCache* getInstance();
    // Drops every list and the instance (tests tear down with it).
    static void destroyInstance();

    // The parsed list at a full path; null when the file is missing or its
    // root is not a non-empty dictionary (not cached: the next call reads again).
    List* listAt(const std::string& fullPath);

    void purge() { lists_.clear(); }
    std::size_t getListCount() const { return lists_.size(); }

private:
    ParticleCache() = default;

    std::unordered_map<std::string, List> lists_;
    std::uint64_t generation_ = 0;  // FileUtils' lookup generation of lists_
};

}  // namespace engine
