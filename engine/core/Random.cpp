// The shared random generator.
#include "engine/core/Random.h"

namespace engine {

std::mt19937& Random::Generator() {
    static std::mt19937 gen(FreshSeed());
    return gen;
}

std::uint32_t Random::FreshSeed() {
    static std::random_device device;
    return device();
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) return minInclusive;
    std::uniform_int_distribution<int> d(minInclusive, maxExclusive - 1);
    return d(Generator());
}

float Random::Range(float minInclusive, float maxInclusive) {
    if (maxInclusive <= minInclusive) return minInclusive;
    std::uniform_real_distribution<float> d(minInclusive, maxInclusive);
    return d(Generator());
}

float Random::Value() {
    // uniform_real_distribution<float> may round up to 1; keep the draw strictly below it.
    std::uint32_t bits = Generator()() >> 8;  // 24 random bits
    return static_cast<float>(bits) * (1.0f / 16777216.0f);
}

void Random::InitState(std::uint32_t seed) {
    Generator().seed(seed);
}

}  // namespace engine
