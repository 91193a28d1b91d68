#include "engine/base/Random.h"

#include <ctime>
#include <optional>

namespace engine {
namespace {

std::optional<std::uint64_t>& testSeed() {
    static std::optional<std::uint64_t> seed;
    return seed;
}

}  // namespace

Random* Random::getInstance() {
    static Random instance = [] {
        Random r;
        r.seedWithTime();
        return r;
    }();
    return &instance;
}

void Random::seedWithTime() {
    if (const auto& fixed = testSeed()) {
        seed(*fixed);
        return;
    }
    seed(static_cast<std::uint64_t>(std::time(nullptr)));
}

void Random::setTestSeed(std::uint64_t seed) { testSeed() = seed; }

void Random::clearTestSeed() { testSeed().reset(); }

std::uint64_t Random::nextRaw() {
    // splitmix64 (Steele, Lea and Flood): a fixed, well-mixed sequence.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

int Random::next() { return static_cast<int>(nextRaw() >> 33); }

int Random::nextInt(int low, int high) {
    if (high <= low) return low;
    const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
    // Multiply-shift on 32 random bits: no modulo bias worth the name for
    // ranges this small, and the same result everywhere.
    const std::uint64_t r = nextRaw() >> 32;
    return static_cast<int>(static_cast<std::int64_t>(low) + static_cast<std::int64_t>((r * range) >> 32));
}

double Random::nextDouble() { return static_cast<double>(nextRaw() >> 11) * 0x1.0p-53; }

}  // namespace engine
