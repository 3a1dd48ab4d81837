// Colour blending and HTML colour parsing.
#include "engine/render/Color.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

// Gives -1 for anything but a hex digit, which the parser takes as failure.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

float Clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

}  // namespace

Color Color::Lerp(Color from, Color to, float t) {
    // Values of t outside the range give an end colour and never extrapolate.
    t = Clamp01(t);
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

std::optional<Color> Color::TryParseHtmlString(std::string_view html) {
    if (html.empty() || html.front() != '#') return std::nullopt;
    std::string_view digits = html.substr(1);
    const std::size_t n = digits.size();
    if (n != 3 && n != 4 && n != 6 && n != 8) return std::nullopt;
    // Only 3, 4, 6 and 8 digits get this far, so up to four means one digit per channel and more
    // means two.
    const bool shortForm = n <= 4;
    const std::size_t channels = shortForm ? n : n / 2;
    // The last entry is alpha; three or six digits leave it at 255.
    std::array<int, 4> value{0, 0, 0, 255};
    for (std::size_t i = 0; i < channels; ++i) {
        if (shortForm) {
            int d = HexDigit(digits[i]);
            if (d < 0) return std::nullopt;
            value[i] = d * 17;  // "F" stands for "FF"
        } else {
            int hi = HexDigit(digits[2 * i]);
            int lo = HexDigit(digits[2 * i + 1]);
            // One bad digit rejects the whole string, so no partly read colour is returned.
            if (hi < 0 || lo < 0) return std::nullopt;
            value[i] = hi * 16 + lo;
        }
    }
    // "#80" as a channel pair is 8 * 16 + 0 = 128, which becomes about 0.502.
    return Color(value[0] / 255.0f, value[1] / 255.0f, value[2] / 255.0f, value[3] / 255.0f);
}

bool Color::Approximately(Color x, Color y, float tolerance) {
    // A difference of exactly `tolerance` still passes; a NaN in either colour fails.
    return std::fabs(x.r - y.r) <= tolerance && std::fabs(x.g - y.g) <= tolerance &&
           std::fabs(x.b - y.b) <= tolerance && std::fabs(x.a - y.a) <= tolerance;
}

}  // namespace engine
