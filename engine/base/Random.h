#pragma once
// A small seedable random generator (splitmix64), the same sequence on every
// compiler and library: a seeded game replays exactly. The process-wide
// instance starts seeded from the clock; tests seed it.

#include <cstdint>

namespace engine {

class Random {
public:
    explicit Random(std::uint64_t seed = 0) : state_(seed) {}

    // The process-wide generator.
    static Random* getInstance();

    void seed(std::uint64_t seed) { state_ = seed; }
    // Seeds with the current time in seconds.
    void seedWithTime();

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
