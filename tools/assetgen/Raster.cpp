// Colour helpers, distance shapes and the compositing canvas.
#include "tools/assetgen/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace assetgen {

// Draws pictures from distance functions. A shape is a closure that returns a signed distance, and
// the combining functions wrap one closure in another; Image::Fill calls the result at pixel
// centres, turns distance into coverage and composites the paint into premultiplied floats. Draw
// and Halved stay in that premultiplied form, while At divides alpha back out and ToRgba8 goes
// through At. Pixel centres lie at half coordinates, and Fill and Sampled must agree on that.
float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
float Length(Vec2 a) {
    return std::sqrt(Dot(a, a));
}

// A quarter turn takes (1, 0) to (0, 1), which is downwards on screen.
Vec2 Rotate(Vec2 p, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

namespace {

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The sRGB transfer curve. Clamping first cuts off colours outside the sRGB range, which FromOklch
// can produce, and keeps negative values away from pow.
float LinearToSrgb(float v) {
    v = Clamp01(v);
    return v <= 0.0031308f ? 12.92f * v : 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f;
}

}  // namespace

Color Hex(const std::string& text) {
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        throw std::invalid_argument("not a #rrggbb colour: " + text);
    }
    // Alpha starts at 1, so the six-digit form, which fills only three channels, comes out opaque.
    float channels[4] = {0, 0, 0, 1};
    // Each step reads two digits into one channel: "#ff8000" gives 1, 128/255 and 0.
    for (size_t i = 1, k = 0; i < text.size(); i += 2, ++k) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) throw std::invalid_argument("not a #rrggbb colour: " + text);
        channels[k] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return {channels[0], channels[1], channels[2], channels[3]};
}

std::string ToHex(Color c) {
    // Seven characters and the terminator.
    char buf[8];
    auto byte = [](float v) { return static_cast<int>(std::lround(Clamp01(v) * 255.0f)); };
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

// Interpolates straight-alpha channels, alpha included. t is not clamped here; the gradient paints
// clamp it before calling.
Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

Color WithAlpha(Color c, float a) {
    return {c.r, c.g, c.b, a};
}
Color Lighten(Color c, float t) {
    return WithAlpha(Mix(c, Color{1, 1, 1, 1}, t), c.a);
}
// Mixes towards a dark blue rather than black, and puts the original alpha back afterwards.
Color Darken(Color c, float t) {
    return WithAlpha(Mix(c, Color{0.1f, 0.1f, 0.18f, 1}, t), c.a);
}

// Turns hue and chroma into two opponent axes, cubes the three cone responses, then maps them to
// linear sRGB and encodes each channel. With chroma 0 the three responses are equal and each
// matrix row sums to 1, so the result is a grey.
Color FromOklch(float lightness, float chroma, float hueDegrees) {
    const float h = hueDegrees * 3.14159265f / 180.0f;
    const float a = chroma * std::cos(h);
    const float b = chroma * std::sin(h);
    const float l = std::pow(lightness + 0.3963377774f * a + 0.2158037573f * b, 3.0f);
    const float m = std::pow(lightness - 0.1055613458f * a - 0.0638541728f * b, 3.0f);
    const float s = std::pow(lightness - 0.0894841775f * a - 1.2914855480f * b, 3.0f);
    return {LinearToSrgb(4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s),
            LinearToSrgb(-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s),
            LinearToSrgb(-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s), 1.0f};
}

Sdf Circle(Vec2 centre, float radius) {
    return [=](Vec2 p) { return Length(p - centre) - radius; };
}

// An approximation: zero exactly on the outline, but only an estimate of the distance elsewhere,
// so wide feathers are not perfectly even.
Sdf Ellipse(Vec2 centre, Vec2 radii) {
    return [=](Vec2 p) {
        const Vec2 q = p - centre;
        const float k0 = Length({q.x / radii.x, q.y / radii.y});
        const float k1 = Length({q.x / (radii.x * radii.x), q.y / (radii.y * radii.y)});
        // At the centre the division below would be 0 / 0; the nearest edge there is the smaller
        // radius away.
        if (k1 <= 0) return -std::min(radii.x, radii.y);
        return k0 * (k0 - 1.0f) / k1;
    };
}

// Measures to a box shrunk by the radius, then takes the radius off again, which rounds the
// corners. For a half size of 10 and radius 4, a point 13 to the right of the centre has qx = 7
// and qy = -6, giving 7 - 4 = 3 pixels outside.
float RoundBoxDistance(Vec2 p, Vec2 centre, Vec2 halfSize, float radius) {
    const float qx = std::abs(p.x - centre.x) - halfSize.x + radius;
    const float qy = std::abs(p.y - centre.y) - halfSize.y + radius;
    const float outside = Length({std::max(qx, 0.0f), std::max(qy, 0.0f)});
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

Sdf RoundBox(Vec2 centre, Vec2 halfSize, float radius) {
    return [=](Vec2 p) { return RoundBoxDistance(p, centre, halfSize, radius); };
}

Sdf Capsule(Vec2 a, Vec2 b, float radius) {
    return [=](Vec2 p) {
        const Vec2 pa = p - a;
        const Vec2 ba = b - a;
        const float len2 = Dot(ba, ba);
        // The nearest point is held within the segment; when both ends coincide the capsule
        // becomes a circle.
        const float h = len2 > 0 ? std::clamp(Dot(pa, ba) / len2, 0.0f, 1.0f) : 0.0f;
        return Length(pa - ba * h) - radius;
    };
}

// Keeps the smallest squared distance to any edge and takes the root once at the end. The sign
// flips at each edge that a sideways ray from the point crosses, so an odd count means inside. The
// list must not be empty, and neighbouring vertices must differ, since each edge's squared length
// is a divisor.
Sdf Polygon(std::vector<Vec2> v) {
    return [v = std::move(v)](Vec2 p) {
        float d = Dot(p - v[0], p - v[0]);
        float sign = 1.0f;
        for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
            const Vec2 e = v[j] - v[i];
            const Vec2 w = p - v[i];
            const Vec2 b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
            d = std::min(d, Dot(b, b));
            const bool c0 = p.y >= v[i].y;
            const bool c1 = p.y < v[j].y;
            const bool c2 = e.x * w.y > e.y * w.x;
            if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) sign = -sign;
        }
        return sign * std::sqrt(d);
    };
}

// Alternates outer and inner vertices, starting straight up when turn is 0. Five points make ten
// vertices, 36 degrees apart.
Sdf Star(Vec2 centre, float outer, float inner, int points, float turn) {
    std::vector<Vec2> v;
    for (int i = 0; i < points * 2; ++i) {
        const float angle = turn + 3.14159265f * static_cast<float>(i) / static_cast<float>(points);
        const float r = (i % 2 == 0) ? outer : inner;
        v.push_back(centre + Vec2{std::sin(angle) * r, -std::cos(angle) * r});
    }
    return Polygon(std::move(v));
}

Sdf Ring(Vec2 centre, float radius, float halfWidth) {
    return [=](Vec2 p) { return std::abs(Length(p - centre) - radius) - halfWidth; };
}

Sdf Union(Sdf a, Sdf b) {
    return [=](Vec2 p) { return std::min(a(p), b(p)); };
}

// Blends only where the two distances differ by less than k, which must be above 0. The join
// bulges most where they are equal, by k / 4: with k = 8 and both distances 2, the result is 0.
Sdf SmoothUnion(Sdf a, Sdf b, float k) {
    return [=](Vec2 p) {
        const float da = a(p);
        const float db = b(p);
        const float h = std::max(k - std::abs(da - db), 0.0f) / k;
        return std::min(da, db) - h * h * k * 0.25f;
    };
}

Sdf Intersect(Sdf a, Sdf b) {
    return [=](Vec2 p) { return std::max(a(p), b(p)); };
}

// Negating b swaps its inside and outside, so this intersects a with everything outside b.
Sdf Subtract(Sdf a, Sdf b) {
    return [=](Vec2 p) { return std::max(a(p), -b(p)); };
}

Sdf Grow(Sdf a, float by) {
    return [=](Vec2 p) { return a(p) - by; };
}

// Shapes are moved by shifting the query point the opposite way; Turn likewise rotates the point
// by the negative angle.
Sdf Move(Sdf a, Vec2 by) {
    return [=](Vec2 p) { return a(p - by); };
}

Sdf Turn(Sdf a, Vec2 pivot, float angle) {
    return [=](Vec2 p) { return a(pivot + Rotate(p - pivot, -angle)); };
}

// The normal is scaled to unit length so the result is in pixels; it must not be zero.
Sdf HalfPlane(Vec2 point, Vec2 normal) {
    const float len = Length(normal);
    const Vec2 n = normal * (1.0f / len);
    return [=](Vec2 p) { return Dot(p - point, n); };
}

Sdf Sampled(const Sdf& shape, int width, int height, int pad) {
    const int w = width + 2 * pad;
    const int h = height + 2 * pad;
    // Shared, so copies of the returned closure use one grid instead of duplicating it.
    auto grid = std::make_shared<std::vector<float>>(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            (*grid)[static_cast<size_t>(y) * w + x] =
                shape({static_cast<float>(x - pad) + 0.5f, static_cast<float>(y - pad) + 0.5f});
        }
    }
    return [=](Vec2 p) {
        // Inverts the sampling positions above: with pad 2, x = 0.5 gives fx = 2, the column that
        // was sampled at 2 - 2 + 0.5.
        const float fx = p.x - 0.5f + static_cast<float>(pad);
        const float fy = p.y - 0.5f + static_cast<float>(pad);
        const int x = static_cast<int>(std::floor(fx));
        const int y = static_cast<int>(std::floor(fy));
        // Interpolation needs a neighbour to the right and below, so points past the last sample
        // centres fall back to the shape itself.
        if (x < 0 || y < 0 || x + 1 >= w || y + 1 >= h) return shape(p);
        const float tx = fx - static_cast<float>(x);
        const float ty = fy - static_cast<float>(y);
        const float* row0 = &(*grid)[static_cast<size_t>(y) * w + x];
        const float* row1 = row0 + w;
        const float top = row0[0] + (row0[1] - row0[0]) * tx;
        const float bottom = row1[0] + (row1[1] - row1[0]) * tx;
        return top + (bottom - top) * ty;
    };
}

Paint Solid(Color c) {
    return [=](Vec2) { return c; };
}

// Projects the point onto the line between the ends, which must differ; beyond them the end
// colours continue.
Paint Linear(Vec2 from, Color c0, Vec2 to, Color c1) {
    const Vec2 d = to - from;
    const float len2 = Dot(d, d);
    return [=](Vec2 p) { return Mix(c0, c1, Clamp01(Dot(p - from, d) / len2)); };
}

Paint Radial(Vec2 centre, float radius, Color inner, Color outer) {
    return [=](Vec2 p) { return Mix(inner, outer, Clamp01(Length(p - centre) / radius)); };
}

// The extra 1 keeps a margin at the excluded right and bottom edges.
Rect Around(Vec2 centre, float radius) {
    return {static_cast<int>(std::floor(centre.x - radius)),
            static_cast<int>(std::floor(centre.y - radius)),
            static_cast<int>(std::ceil(centre.x + radius)) + 1,
            static_cast<int>(std::ceil(centre.y + radius)) + 1};
}

Image::Image(int width, int height)
    : width_(width), height_(height), px_(static_cast<size_t>(width * height) * 4, 0.0f) {}

void Image::Fill(const Sdf& shape, const Paint& paint, float feather, Rect bounds) {
    // An empty or inverted rectangle means the whole image, so a caller whose computed bounds
    // collapse gets a full fill, not none.
    if (bounds.x1 <= bounds.x0 || bounds.y1 <= bounds.y0) bounds = {0, 0, width_, height_};
    const int x0 = std::max(bounds.x0, 0);
    const int y0 = std::max(bounds.y0, 0);
    const int x1 = std::min(bounds.x1, width_);
    const int y1 = std::min(bounds.y1, height_);
    const bool soft = feather > 1.0f;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
            // Coverage is one half on the outline and runs across feather / 2 on each side: with
            // feather 10 it is 0 at distance 5 and 1 at -5. Bounds must therefore leave room for
            // the outer half of a soft edge.
            float cover = Clamp01(0.5f - shape(p) / feather);
            if (cover <= 0.0f) continue;
            // Smoothstep eases both ends of a wide ramp, so glows and shadows fade without a
            // visible start.
            if (soft) cover = cover * cover * (3.0f - 2.0f * cover);
            const Color c = paint(p);
            const float a = Clamp01(c.a) * cover;
            float* d = &px_[(static_cast<size_t>(y) * width_ + x) * 4];
            // The paint is straight alpha, so it is multiplied by its alpha here before going over
            // the premultiplied pixel.
            d[0] = c.r * a + d[0] * (1.0f - a);
            d[1] = c.g * a + d[1] * (1.0f - a);
            d[2] = c.b * a + d[2] * (1.0f - a);
            d[3] = a + d[3] * (1.0f - a);
        }
    }
}

void Image::Draw(const Image& other, int x, int y) {
    for (int sy = 0; sy < other.height_; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= height_) continue;
        for (int sx = 0; sx < other.width_; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= width_) continue;
            const float* s = &other.px_[(static_cast<size_t>(sy) * other.width_ + sx) * 4];
            float* d = &px_[(static_cast<size_t>(dy) * width_ + dx) * 4];
            // The source is already premultiplied, so its channels are added as they are; alpha
            // follows the same formula.
            for (int k = 0; k < 4; ++k)
                d[k] = s[k] + d[k] * (1.0f - s[3]);
        }
    }
}

Image Image::Halved() const {
    Image out((width_ + 1) / 2, (height_ + 1) / 2);
    out.dither_ = dither_;
    for (int y = 0; y < out.height_; ++y) {
        for (int x = 0; x < out.width_; ++x) {
            float* d = &out.px_[(static_cast<size_t>(y) * out.width_ + x) * 4];
            int n = 0;
            for (int sy = 2 * y; sy < std::min(2 * y + 2, height_); ++sy) {
                for (int sx = 2 * x; sx < std::min(2 * x + 2, width_); ++sx) {
                    // Premultiplied, so a plain average is the alpha-weighted one.
                    const float* s = &px_[(static_cast<size_t>(sy) * width_ + sx) * 4];
                    for (int k = 0; k < 4; ++k)
                        d[k] += s[k];
                    // Blocks on an odd edge hold fewer than four pixels: a width of 5 gives 3
                    // columns, the last averaging one source column. Rounding the size up
                    // guarantees at least one pixel per block.
                    ++n;
                }
            }
            for (int k = 0; k < 4; ++k)
                d[k] /= static_cast<float>(n);
        }
    }
    return out;
}

Color Image::At(int x, int y) const {
    const float* s = &px_[(static_cast<size_t>(y) * width_ + x) * 4];
    // A clear pixel has no colour to recover, and dividing by its alpha would fail.
    if (s[3] <= 0.0f) return {0, 0, 0, 0};
    return {s[0] / s[3], s[1] / s[3], s[2] / s[3], s[3]};
}

std::vector<std::uint8_t> Image::ToRgba8() const {
    static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<std::uint8_t> out(px_.size());
    // The lambda holds this by reference, so it must be set for each pixel before byte is called.
    float offset = 0;
    auto byte = [&offset](float v) {
        return static_cast<std::uint8_t>(
            std::clamp(std::lround(Clamp01(v) * 255.0f + offset), 0L, 255L));
    };
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            // Maps 0..15 to -0.46875..0.46875 of a level. Staying under half a level means values
            // that are already whole, such as 0 and 255, never change.
            offset =
                dither_ ? (static_cast<float>(kBayer[y % 4][x % 4]) + 0.5f) / 16.0f - 0.5f : 0.0f;
            const Color c = At(x, y);
            const size_t i = (static_cast<size_t>(y) * width_ + x) * 4;
            const std::uint8_t alpha = byte(c.a);
            // Pixels whose alpha rounds to 0 get zero colour too, so no stray colour is left in
            // clear areas.
            out[i + 0] = alpha ? byte(c.r) : 0;
            out[i + 1] = alpha ? byte(c.g) : 0;
            out[i + 2] = alpha ? byte(c.b) : 0;
            out[i + 3] = alpha;
        }
    }
    return out;
}

}  // namespace assetgen
