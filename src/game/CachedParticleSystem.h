#pragma once
// A particle system made from a particle list that is read and parsed once
// per run: the game bursts stars on every played note, and parsing the list
// each time would cost more than the rest of the frame. The parsed lists
// are kept until the process ends. Main thread only.

#include <string>

#include "engine/scene/ParticleSystem.h"

class CachedParticleSystem : public engine::ParticleSystem {
public:
    // Autoreleased, or null when the list is missing or not a particle list.
    static CachedParticleSystem* create(const std::string& plistFile);

protected:
    CachedParticleSystem() = default;
};
