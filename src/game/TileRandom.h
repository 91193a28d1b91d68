#pragma once
// Seeding of the generator the tile columns come from (the engine's
// process-wide engine::Random). A new game seeds it with the current time in
// seconds, unless a fixed seed is set: then every new game starts from that
// seed, so a test or a recorded replay gets the same columns again.

#include <cstdint>

namespace TileRandom {

// What a game scene calls while it is built.
void seedForNewGame();
void setFixedSeed(std::uint64_t seed);
void clearFixedSeed();

}  // namespace TileRandom
