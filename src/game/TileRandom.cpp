/*
 * Keeps an optional seed across games; emptiness, not a zero, means seeding by time, so 0 also
 * works as a fixed seed.
 */
#include "game/TileRandom.h"

#include <optional>

#include "engine/base/Random.h"

namespace {

std::optional<std::uint64_t> fixedSeed;

}  // namespace

namespace TileRandom {

void seedForNewGame() {
    engine::Random* random = engine::Random::getInstance();
    if (fixedSeed) random->seed(*fixedSeed);
    else random->seedWithTime();
}

void setFixedSeed(std::uint64_t seed) { fixedSeed = seed; }
void clearFixedSeed() { fixedSeed.reset(); }

}  // namespace TileRandom
