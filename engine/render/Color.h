// RGBA colours with float channels in 0..1, and parsing of HTML colour strings.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

namespace engine {

struct Color {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr bool operator==(const Color&) const = default;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

    // Component-wise blend of all four channels, t clamped to [0, 1].
    static Color Lerp(Color from, Color to, float t);

    // "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA", hex digits in either case; alpha defaults
    // to opaque. Anything else (no '#', other lengths, non-hex digits) gives nullopt.
    static std::optional<Color> TryParseHtmlString(std::string_view html);

    // True when every channel differs by at most `tolerance` (8-bit parsing is not exact).
    static bool Approximately(Color x, Color y, float tolerance = 1e-4f);
};

inline std::ostream& operator<<(std::ostream& os, Color c) {
    return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ')';
}

}  // namespace engine
