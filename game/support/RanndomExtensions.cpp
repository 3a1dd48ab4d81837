// RanndomExtensions: draws and the trigger interval.
#include "game/support/RanndomExtensions.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <stdexcept>

#include "engine/core/Random.h"

float RanndomExtensions::GetRandomFloat() {
    std::mt19937 generator(engine::Random::FreshSeed());
    // 24 random bits fill a float's mantissa exactly, so the draw never rounds up to 1.
    const std::uint32_t bits = generator() >> 8;
    return static_cast<float>(bits) * (1.0f / 16777216.0f);
}

bool RanndomExtensions::CheckProbability(float probability) {
    return CheckProbability(probability, GetRandomFloat());
}

int RanndomExtensions::CalculateEventTriggerInterval(float probability) {
    if (!(probability > 0.0f && probability < 1.0f)) return 1;
    const float q = 1.0f / probability;  // single precision on purpose: 1 / 0.4f is exactly 2.5
    // Halves to even, spelled out so the floating-point rounding mode cannot change it.
    const double whole = std::floor(static_cast<double>(q));
    const double fraction = static_cast<double>(q) - whole;
    double rounded = whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) rounded += 1.0;
    if (rounded > static_cast<double>(std::numeric_limits<int>::max())) {
        throw std::overflow_error("event trigger interval does not fit an int");
    }
    return static_cast<int>(rounded);
}
