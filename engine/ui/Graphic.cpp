// Colour packing and the painter's rectangles.
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Turns float colours into bytes and writes coloured rectangles as vertices and a quad. Channel
// clamps before it rounds, so 0.5 becomes 128 and 1.7 becomes 255; PackColor and ColorBytes both
// go through it but differ in order, alpha in the top byte against red first.
std::uint8_t Channel(float c) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::uint32_t PackColor(Color c) {
    return (static_cast<std::uint32_t>(Channel(c.a)) << 24) |
           (static_cast<std::uint32_t>(Channel(c.r)) << 16) |
           (static_cast<std::uint32_t>(Channel(c.g)) << 8) | Channel(c.b);
}

void ColorBytes(Color c, std::uint8_t out[4]) {
    out[0] = Channel(c.r);
    out[1] = Channel(c.g);
    out[2] = Channel(c.b);
    out[3] = Channel(c.a);
}

void UiPainter::PixelQuad(float x0, float y0, float x1, float y1, Vector2 uv0, Vector2 uv1,
                          const std::uint8_t rgba[4]) {
    // Only the first index is kept: the corners must be written back to back, clockwise from the
    // top-left.
    const std::int32_t a = writer_.Vertex({x0, y0}, uv0, rgba);
    writer_.Vertex({x1, y0}, {uv1.x, uv0.y}, rgba);
    writer_.Vertex({x1, y1}, uv1, rgba);
    writer_.Vertex({x0, y1}, {uv0.x, uv1.y}, rgba);
    writer_.Quad(a, a + 1, a + 2, a + 3);
}

}  // namespace engine
