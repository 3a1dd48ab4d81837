// Random numbers for the game: one seeded generator, reseedable for repeatable tests.
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    // Integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    // Float in [minInclusive, maxInclusive].
    static float Range(float minInclusive, float maxInclusive);
    // Float in [0, 1).
    static float Value();
    static void InitState(std::uint32_t seed);
    // A fresh seed from the system's entropy source.
    static std::uint32_t FreshSeed();

private:
    static std::mt19937& Generator();
};

}  // namespace engine
