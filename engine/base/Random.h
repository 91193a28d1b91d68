#pragma once
// A small seedable random generator (splitmix64), the same sequence on every
// compiler and library: a seeded game replays exactly. The process-wide
// instance starts seeded from the clock; tests seed it, or set a test seed
// that every seedWithTime() then uses instead of the clock (for code that
// seeds itself, e.g. a scene while it is built).

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0) : state_(seed) {}

    // The process-wide generator.
    static Random* getInstance();

    void seed(std::uint64_t seed) { state_ = seed; }
    // Seeds with the current time in seconds, or with the test seed when one is set.
    void seedWithTime();

    // Process-wide, for tests and replays: while set, seedWithTime() seeds
    // every generator with `seed`. Main thread only.
    static void setTestSeed(std::uint64_t seed);
    static void clearTestSeed();

    // Uniform over 0 .. 2^31 - 1 (non-negative, like the C library's rand()).
    int next();
    // Uniform over low .. high inclusive (high < low gives low).
    int nextInt(int low, int high);
    // Uniform over [0, 1).
    double nextDouble();

private:
    std::uint64_t nextRaw();
    std::uint64_t state_;
};

}  // namespace engine
