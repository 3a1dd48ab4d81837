// The easing curves.
#include "engine/core/Easing.h"

#include <algorithm>

namespace engine {
namespace {

// Clamps progress, then maps it through one formula per curve, with Pow supplying whole-number
// powers by repeated multiplication.
float Pow(float base, int n) {
    float r = 1;
    for (int i = 0; i < n; ++i)
        r *= base;
    return r;
}

}  // namespace

float EaseValue(Ease ease, float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear:
            return u;
        case Ease::Stepped:
            return 0;
        case Ease::EaseIn:
            return Pow(u, 3);
        case Ease::EaseOut:
            return 1 - Pow(1 - u, 3);
        case Ease::EaseInOut:
            // The halves meet at u = 0.5: 4 * 0.125 and 1 - 4 * 0.125 both give 0.5.
            return u < 0.5f ? 4 * Pow(u, 3) : 1 - 4 * Pow(1 - u, 3);
        case Ease::BackOut: {
            constexpr float c1 = 1.70158f;
            constexpr float c3 = c1 + 1;
            // Starts at 1 - c3 + c1 = 0 and ends at 1. Past u of about 0.37 the squared term
            // outweighs the negative cubic one, which lifts the value above 1.
            return 1 + c3 * Pow(u - 1, 3) + c1 * Pow(u - 1, 2);
        }
        case Ease::InOutQuint:
            return u < 0.5f ? 16 * Pow(u, 5) : 1 - Pow(-2 * u + 2, 5) / 2;
        case Ease::OutQuint:
            return 1 - Pow(1 - u, 5);
    }
    return u;
}

}  // namespace engine
