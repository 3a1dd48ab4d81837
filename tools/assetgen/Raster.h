// A small anti-aliased rasteriser: colours, signed-distance shapes and an RGBA canvas to fill.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Vec2 {
    float x = 0;
    float y = 0;
};

inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
float Dot(Vec2 a, Vec2 b);
float Length(Vec2 a);
// Turns a point by an angle in radians (positive turns clockwise on screen, y points down).
Vec2 Rotate(Vec2 p, float angle);

// Straight-alpha sRGB colour, each channel 0..1.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
};

// Parses "#rrggbb" or "#rrggbbaa"; throws std::invalid_argument on anything else.
Color Hex(const std::string& text);
// "#rrggbb" of the colour's rounded channels (alpha is left out).
std::string ToHex(Color c);
Color Mix(Color a, Color b, float t);
Color WithAlpha(Color c, float a);
Color Lighten(Color c, float t);
Color Darken(Color c, float t);
// A colour from OKLCH (lightness 0..1, chroma, hue in degrees): even steps of hue at one
// lightness and chroma read as one family, which is how the piece colours are chosen.
Color FromOklch(float lightness, float chroma, float hueDegrees);

// Signed distance in pixels: negative inside the shape.
using Sdf = std::function<float(Vec2)>;
// The colour a filled shape takes at a point.
using Paint = std::function<Color(Vec2)>;

Sdf Circle(Vec2 centre, float radius);
Sdf Ellipse(Vec2 centre, Vec2 radii);
Sdf RoundBox(Vec2 centre, Vec2 halfSize, float radius);
// The same distance as a plain call, for shapes built from many boxes.
float RoundBoxDistance(Vec2 p, Vec2 centre, Vec2 halfSize, float radius);
Sdf Capsule(Vec2 a, Vec2 b, float radius);
Sdf Polygon(std::vector<Vec2> points);
Sdf Star(Vec2 centre, float outer, float inner, int points, float turn = 0);
Sdf Ring(Vec2 centre, float radius, float halfWidth);

Sdf Union(Sdf a, Sdf b);
Sdf SmoothUnion(Sdf a, Sdf b, float k);
Sdf Intersect(Sdf a, Sdf b);
Sdf Subtract(Sdf a, Sdf b);
Sdf Grow(Sdf a, float by);
Sdf Move(Sdf a, Vec2 by);
// Turns a shape about a pivot (same sense as Rotate).
Sdf Turn(Sdf a, Vec2 pivot, float angle);
// The half-plane on the side of the line through `point` that `normal` points away from.
Sdf HalfPlane(Vec2 point, Vec2 normal);
// A costly shape sampled once per pixel centre over [-pad, size + pad) and read back with
// bilinear filtering (exact at whole-pixel offsets); outside that area the shape is called.
Sdf Sampled(const Sdf& shape, int width, int height, int pad);

Paint Solid(Color c);
Paint Linear(Vec2 from, Color c0, Vec2 to, Color c1);
Paint Radial(Vec2 centre, float radius, Color inner, Color outer);

// A pixel rectangle, right and bottom edges excluded.
struct Rect {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
};
// The pixels within `margin` of a circle or box, for limiting fills of small shapes.
Rect Around(Vec2 centre, float radius);

// Premultiplied RGBA floats, row by row from the top.
class Image {
public:
    Image(int width, int height);
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Composites a shape over the image. `feather` is the edge width in pixels: 1 gives a crisp
    // anti-aliased edge, larger values give soft glows and shadows.
    // `bounds` limits the work to the pixels the shape can touch (the whole image by default).
    void Fill(const Sdf& shape, const Paint& paint, float feather = 1.0f, Rect bounds = {});
    void Fill(const Sdf& shape, Color color, float feather = 1.0f, Rect bounds = {}) {
        Fill(shape, Solid(color), feather, bounds);
    }
    // Composites another image over this one with its top-left at (x, y).
    void Draw(const Image& other, int x, int y);

    // The image at half its size (odd edges rounded up), each pixel the average of a 2 x 2
    // block weighted by alpha, so clear pixels do not darken edges; the dithering setting goes
    // with it. For a soft picture drawn at a large master size and shipped smaller.
    Image Halved() const;

    // Straight-alpha colour of one pixel.
    Color At(int x, int y) const;
    // 8-bit straight-alpha RGBA, the layout PNG wants. With dithering on, a fixed 4 x 4
    // pattern breaks up the bands wide gradients would otherwise show.
    std::vector<std::uint8_t> ToRgba8() const;
    void SetDither(bool on) { dither_ = on; }

private:
    int width_;
    int height_;
    std::vector<float> px_;
    bool dither_ = false;
};

}  // namespace assetgen
