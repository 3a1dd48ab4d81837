// Turns the scene's renderers into ordered screen-space triangles with content hashes.
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"

namespace engine {
namespace {

// A fast 64-bit hash over words; collisions only cost a missed redraw, never a crash.
class Hasher {
public:
    // Takes the bytes in 8-byte words through memcpy, so `data` needs no alignment. Whatever is
    // left, 0 to 7 bytes, goes in as one last zero-padded word.
    void Add(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        while (n >= 8) {
            std::uint64_t k;
            std::memcpy(&k, p, 8);
            Mix(k);
            p += 8;
            n -= 8;
        }
        // The leftover length sits in the top byte, which a tail of at most 7 bytes leaves free.
        // Without it, 3 bytes and the same 3 bytes followed by a zero would mix in the same word.
        std::uint64_t tail = 0;
        std::memcpy(&tail, p, n);
        Mix(tail ^ (static_cast<std::uint64_t>(n) << 56));
    }
    void Add(std::uint64_t v) { Mix(v); }
    // Finishes a copy of the state, so more can be added afterwards and a half-fed hasher can be
    // copied and continued two ways, as BuildDrawList does.
    std::uint64_t value() const {
        std::uint64_t z = h_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    // The state is rotated and multiplied between words, so the result depends on their order: the
    // same commands drawn in another order hash differently.
    void Mix(std::uint64_t k) {
        k *= 0x87C37B91114253D5ull;
        k = (k << 31) | (k >> 33);
        h_ ^= k * 0x4CF5AD432745937Full;
        h_ = ((h_ << 27) | (h_ >> 37)) * 5 + 0x52DCE729;
    }
    std::uint64_t h_ = 0x9E3779B97F4A7C15ull;
};

// Clamps before scaling, since the cast to 8 bits would otherwise wrap; 0.5 gives 127.5, rounded
// away from zero to 128.
std::uint8_t Byte(float channel) {
    const float c = channel < 0 ? 0 : (channel > 1 ? 1 : channel);
    return static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

Vector2 Perp(Vector2 d) {
    return {-d.y, d.x};
}
float Dot(Vector2 a, Vector2 b) {
    return a.x * b.x + a.y * b.y;
}
float Length(Vector2 v) {
    return std::sqrt(Dot(v, v));
}
// A zero vector gives +x instead of dividing by zero, so callers get a unit direction whatever
// they pass.
Vector2 Normalised(Vector2 v) {
    const float l = Length(v);
    return l > 0 ? v * (1.0f / l) : Vector2{1, 0};
}

// World to top-left pixels for one camera and screen size.
struct Projection {
    Vector2 centre;  // camera world xy
    float cosA = 1, sinA = 0;
    float pixelsPerUnit = 1;
    float halfW = 0, halfH = 0;

    // For an 800 x 600 screen at 60 pixels per unit and no turn, a point 1 unit right of and 2
    // above the centre lands at (400 + 60, 300 - 120) = (460, 180).
    Vector2 operator()(Vector2 world) const {
        const float dx = world.x - centre.x, dy = world.y - centre.y;
        // Into the camera's frame (turned by minus its angle), then pixels with y down.
        const float lx = dx * cosA + dy * sinA;
        const float ly = -dx * sinA + dy * cosA;
        return {halfW + lx * pixelsPerUnit, halfH - ly * pixelsPerUnit};
    }
};

// The scene's writer: the list's writer plus the world-to-pixels projection.
class Builder : public DrawListWriter {
public:
    Builder(DrawList& out, const Projection& proj, bool keepHidden)
        : DrawListWriter(out, keepHidden), proj_(proj) {}
    const Projection& proj() const { return proj_; }

private:
    // A reference, not a copy: the projection must outlive the builder. In BuildDrawList both are
    // locals, the projection declared first.
    const Projection& proj_;
};

void ColourBytes(Color c, std::uint8_t out[4]) {
    out[0] = Byte(c.r);
    out[1] = Byte(c.g);
    out[2] = Byte(c.b);
    out[3] = Byte(c.a);
}

// A textured rectangle: `corners` are top-left, top-right, bottom-right, bottom-left of the
// image, in world space.
void EmitQuad(Builder& b, const Vector2 corners[4], const std::uint8_t rgba[4]) {
    // Same order as `corners`, with v = 0 at the image's top edge.
    static constexpr Vector2 kUv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::int32_t first = -1;
    for (int i = 0; i < 4; ++i) {
        // Vertex returns an index counted from the open command's first vertex. The four are added
        // in a row, so the first index is enough to name the others.
        const std::int32_t k = b.Vertex(b.proj()(corners[i]), kUv[i], rgba);
        if (i == 0) first = k;
    }
    b.Quad(first, first + 1, first + 2, first + 3);
}

// The longer side in pixels, measured along the edges rather than from the bounding box, so
// turning the quad does not change it.
float ScreenEdge(const Projection& p, const Vector2 corners[4]) {
    const float w = Length(corners[1] - corners[0]) * p.pixelsPerUnit;
    const float h = Length(corners[3] - corners[0]) * p.pixelsPerUnit;
    return std::max(w, h);
}

void EmitSprite(Builder& b, const SpriteRenderer& r) {
    if (r.sprite.empty() || (r.color.a <= 0 && !b.keepHidden())) return;
    const Transform& t = r.transform();
    const Vector2 size = r.sprite.worldSize();
    const Vector3 scale = t.lossyScale();
    const Vector3 pos = t.position();
    // Just zero is refused below. A negative scale passes and mirrors the image about the pivot:
    // with w = -2 and pivot.x = 0.5, `left` is 1 and the image's right edge is at -1.
    const float w = size.x * scale.x, h = size.y * scale.y;
    if (w == 0 || h == 0) return;
    // The pivot is a fraction of the size counted from the bottom-left. These offsets put it at
    // the local origin, so the rotation below turns the sprite about its pivot before the position
    // is added.
    const float left = -r.sprite.pivot.x * w, bottom = -r.sprite.pivot.y * h;
    const Vector3 local[4] = {
        {left, bottom + h}, {left + w, bottom + h}, {left + w, bottom}, {left, bottom}};
    Vector2 corners[4];
    const float angle = t.eulerZ();
    for (int i = 0; i < 4; ++i)
        corners[i] = (pos + Transform::RotateZ(local[i], angle)).xy();
    std::uint8_t rgba[4];
    ColourBytes(r.color, rgba);
    b.Begin(r.sprite.name);
    EmitQuad(b, corners, rgba);
    b.End(ScreenEdge(b.proj(), corners));
}

// The particles of one system share a single command. If each of them is skipped, the command has
// no indices and End drops it.
void EmitParticles(Builder& b, const ParticleSystem& ps) {
    if (ps.particles().empty()) return;
    b.Begin(ps.sprite.name);
    float largest = 0;
    for (const Particle& p : ps.particles()) {
        if (p.size <= 0) continue;
        // The fade multiplies the particle's own alpha: 0.8 at age 1.5 of a 2 second life becomes
        // 0.8 * 0.25 = 0.2. A lifetime of zero or less means no fade.
        Color c = p.color;
        // Particles fade out over their life.
        if (p.lifetime > 0) c.a *= std::clamp(1 - p.age / p.lifetime, 0.0f, 1.0f);
        if (c.a <= 0 && !b.keepHidden()) continue;
        const float half = p.size / 2;
        const Vector2 at = p.position.xy();
        // The square is laid along the world axes, so it turns on screen with the camera and takes
        // no rotation from the system's transform.
        const Vector2 corners[4] = {{at.x - half, at.y + half},
                                    {at.x + half, at.y + half},
                                    {at.x + half, at.y - half},
                                    {at.x - half, at.y - half}};
        std::uint8_t rgba[4];
        ColourBytes(c, rgba);
        EmitQuad(b, corners, rgba);
        largest = std::max(largest, p.size * b.proj().pixelsPerUnit);
    }
    b.End(largest);
}

// Width of the softened band at the cable's edge, pixels.
constexpr float kFeatherPixels = 1.5f;
// Length of strip in one command (see EmitLine).
constexpr float kCablePiecePixels = 64;

// Half a disc on `centre`, from +n round through `out` to -n, with a feathered rim.
void EmitCap(Builder& b, Vector2 centre, Vector2 n, Vector2 out, float inner, float outer,
             const std::uint8_t solid[4], const std::uint8_t clear[4]) {
    // About 3 pixels of rim per segment: an outer radius of 10 has a half circumference of 31.4,
    // which gives 11. The limits keep tiny caps round and huge ones cheap.
    const int segments =
        std::clamp(static_cast<int>(std::ceil(std::numbers::pi_v<float> * outer / 3.0f)), 4, 32);
    // Adds to the command the caller has open, so two caps can share one. `n` and `out` must be
    // perpendicular unit vectors for the rim to be a half circle.
    const std::int32_t c = b.Vertex(centre, {}, solid);
    std::int32_t prevIn = -1, prevOut = -1;
    for (int i = 0; i <= segments; ++i) {
        const float a =
            std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(segments);
        const Vector2 dir = n * std::cos(a) + out * std::sin(a);
        const std::int32_t in = b.Vertex(centre + dir * inner, {}, solid);
        const std::int32_t rim = b.Vertex(centre + dir * outer, {}, clear);
        // The first step has no predecessor and just places its two vertices. Later ones add a
        // wedge of the solid core and a quad of the rim fading outwards.
        if (i > 0) {
            b.Triangle(c, prevIn, in);
            b.Quad(prevIn, prevOut, rim, in);
        }
        prevIn = in;
        prevOut = rim;
    }
}

void EmitLine(Builder& b, const LineRenderer& l) {
    if ((l.color.a <= 0 && !b.keepHidden()) || l.positionCount() == 0) return;
    const Projection& proj = b.proj();
    const std::vector<Vector3> world = l.WorldPositions();

    // Screen points without repeats, with the distance along the line in world units.
    thread_local std::vector<Vector2> pts;
    thread_local std::vector<float> along;
    pts.clear();
    along.clear();
    float total = 0;
    Vector3 prevWorld;
    for (const Vector3& w : world) {
        const Vector2 s = proj(w.xy());
        if (!pts.empty()) {
            // A skipped point leaves `prevWorld` alone, so the next distance is measured from the
            // last point kept. Dropping near repeats also keeps the segment directions below well
            // defined.
            if (Length(s - pts.back()) < 0.01f) continue;
            total += (w - prevWorld).Magnitude();
        }
        pts.push_back(s);
        along.push_back(total);
        prevWorld = w;
    }

    // Points in a straight run add nothing but seams: the software rasteriser fills each
    // axis-aligned piece of the strip as its own rounded rectangle.
    if (pts.size() > 2) {
        // Compacts both arrays in place. `kept` is the last point retained and stays behind `i`,
        // so nothing is overwritten before it is read.
        std::size_t kept = 0;
        for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
            const Vector2 a = pts[kept], b = pts[i], c = pts[i + 1];
            const Vector2 ac = c - a;
            const float len = Length(ac);
            const Vector2 ab = b - a;
            // Distance of `b` from the line through `a` and `c`: for (0,0), (5,0.02), (10,0) it is
            // 0.2 / 10 = 0.02, so `b` goes. If `c` falls back on `a` the dot product below is zero
            // and `b` stays.
            const float off = len > 0 ? std::fabs(ab.x * ac.y - ab.y * ac.x) / len : Length(ab);
            if (off < 0.05f && Dot(ab, ac) > 0) continue;
            ++kept;
            pts[kept] = pts[i];
            // The distance travels with its point, so the taper from start to end width is
            // unaffected by the points removed.
            along[kept] = along[i];
        }
        // The last point is kept without a test, so the line still ends where it did and reaches
        // its full end width.
        ++kept;
        pts[kept] = pts.back();
        along[kept] = along.back();
        pts.resize(kept + 1);
        along.resize(kept + 1);
    }

    std::uint8_t solid[4], clear[4], solidRight[4];
    ColourBytes(l.color, solid);
    std::memcpy(clear, solid, 4);
    // Same colour with zero alpha, so the rim fades in opacity without shifting towards another
    // colour.
    clear[3] = 0;
    // One step less alpha on the right edge of the core keeps it off the software renderer's
    // one-colour rectangle path, whose rounding leaves a hairline beside the soft rim.
    std::memcpy(solidRight, solid, 4);
    // The guard matters: taking one from an alpha of 0 would wrap round to 255.
    if (solidRight[3] > 0) --solidRight[3];
    // Half the width in pixels, interpolated by distance rather than by point number. From 0.2 to
    // 0.1 at the midpoint the width is 0.15, so 60 pixels per unit gives 4.5.
    auto halfWidth = [&](std::size_t i) {
        const float t = total > 0 ? along[i] / total : 0;
        return (l.startWidth + (l.endWidth - l.startWidth) * t) * proj.pixelsPerUnit / 2;
    };
    // Centres the soft band on the true edge: a half width of 4.5 gives 3.75 and 5.25. Below 0.75
    // the band shrinks with the line; at 0.5 the core vanishes and the fade runs from 0 to 1.
    auto bands = [&](float hw, float& inner, float& outer) {
        const float f = std::min(kFeatherPixels, 2 * hw);
        inner = std::max(hw - f / 2, 0.0f);
        outer = hw + f / 2;
    };

    // One distinct point has no direction, so two opposite half discs in a single command make a
    // round dot of the start width.
    if (pts.size() == 1) {
        float inner, outer;
        bands(halfWidth(0), inner, outer);
        b.Begin("");
        EmitCap(b, pts[0], {0, 1}, {1, 0}, inner, outer, solid, clear);
        EmitCap(b, pts[0], {0, -1}, {-1, 0}, inner, outer, solid, clear);
        b.End(2 * outer);
        return;
    }
    // The strip comes in pieces of about kCablePiecePixels, each a command of its own with tight
    // bounds, so that a renderer keeping still pictures need draw again only what lies near the
    // part that moved. The triangles and their order are those of one strip.
    const std::size_t n = pts.size();
    // Works from the whole line's neighbours, not the current piece's, so two pieces get the same
    // offset at the point they share and meet without a gap.
    auto offsetAt = [&](std::size_t i) {
        const Vector2 dPrev = i > 0 ? Normalised(pts[i] - pts[i - 1]) : Vector2{};
        const Vector2 dNext = i + 1 < n ? Normalised(pts[i + 1] - pts[i]) : Vector2{};
        if (i == 0) return Perp(dNext);
        if (i + 1 == n) return Perp(dPrev);
        // Mitred join, held to twice the width where the line turns sharply.
        const Vector2 sum = Perp(dPrev) + Perp(dNext);
        // The two perpendiculars cancel when the line doubles straight back; the incoming
        // segment's is used then.
        const Vector2 m = Length(sum) > 1e-4f ? Normalised(sum) : Perp(dPrev);
        // Lengthening the offset keeps the strip's width through the bend: a right angle gives 1 /
        // 0.707 = 1.41. The floor of 0.5 is reached at a turn of 120 degrees.
        return m * (1.0f / std::max(Dot(m, Perp(dNext)), 0.5f));
    };
    std::size_t from = 0;
    while (from + 1 < n) {
        std::size_t to = from + 1;
        float length = Length(pts[to] - pts[from]);
        // Whole segments are added until the piece is long enough: with points 30 pixels apart it
        // takes three, 90 pixels. A single long segment is never divided.
        while (to + 1 < n && length < kCablePiecePixels) {
            length += Length(pts[to + 1] - pts[to]);
            ++to;
        }
        b.Begin("");
        float widest = 0;
        // Starts afresh for each piece because indices count from the command's own first vertex;
        // the shared point is therefore emitted again.
        std::int32_t prev = -1;
        for (std::size_t i = from; i <= to; ++i) {
            const Vector2 offset = offsetAt(i);
            float inner, outer;
            bands(halfWidth(i), inner, outer);
            widest = std::max(widest, 2 * outer);
            // Four vertices across the line at each point: clear, solid, solidRight, clear. They
            // are consecutive, so the quads below reach them as k to k + 3 and form rim, core and
            // rim.
            const std::int32_t k = b.Vertex(pts[i] + offset * outer, {}, clear);
            b.Vertex(pts[i] + offset * inner, {}, solid);
            b.Vertex(pts[i] - offset * inner, {}, solidRight);
            b.Vertex(pts[i] - offset * outer, {}, clear);
            if (prev >= 0) {
                b.Quad(prev, prev + 1, k + 1, k);
                b.Quad(prev + 1, prev + 2, k + 2, k + 1);
                b.Quad(prev + 2, prev + 3, k + 3, k + 2);
            }
            prev = k;
        }
        b.End(widest);
        from = to;
    }
    // The caps follow the strip as separate commands with bounds of their own. They use the same
    // perpendicular and bands as the strip's end points, so the edges line up.
    float inner, outer;
    const Vector2 d0 = Normalised(pts[1] - pts[0]);
    bands(halfWidth(0), inner, outer);
    b.Begin("");
    EmitCap(b, pts[0], Perp(d0), d0 * -1.0f, inner, outer, solid, clear);
    b.End(2 * outer);
    const Vector2 d1 = Normalised(pts[n - 1] - pts[n - 2]);
    bands(halfWidth(n - 1), inner, outer);
    b.Begin("");
    EmitCap(b, pts[n - 1], Perp(d1), d1, inner, outer, solid, clear);
    b.End(2 * outer);
}

// Borrows the renderer from the scene; valid while the list is being built.
struct Entry {
    DrawKey key;
    const Renderer* renderer;
};

// Walks depth first, an object's renderers before its children's. An inactive or dying object
// hides its whole subtree. `group` is passed by value, so a group found here reaches the
// descendants but not the siblings.
void Collect(const GameObject& object, const SortingGroup* group, std::vector<Entry>& out) {
    if (!object.activeSelf() || object.pendingDestroy()) return;
    for (const auto& c : object.components()) {
        const SortingGroup* g = c->AsSortingGroup();
        // The first usable group on the object replaces the inherited one, so the nearest group
        // decides and nested orders do not add up.
        if (g != nullptr && g->enabled() && !g->pendingDestroy()) {
            group = g;
            break;
        }
    }
    for (const auto& c : object.components()) {
        const Renderer* r = c->AsRenderer();
        if (r == nullptr || !r->enabled() || r->pendingDestroy()) continue;
        // In a group of order 5, a renderer of order 2 gets {5, 2}; outside any group it gets {2,
        // 2}.
        const DrawKey key = group != nullptr ? DrawKey{group->sortingOrder, r->sortingOrder}
                                             : DrawKey{r->sortingOrder, r->sortingOrder};
        out.push_back({key, r});
    }
    for (const Transform* child : object.transform().children())
        Collect(child->gameObject(), group, out);
}

}  // namespace

// The list keeps its share of the image, so the pointer is good until `generated` drops the entry,
// as BuildDrawList does at its start.
const GeneratedImage* DrawList::FindGenerated(std::string_view name) const {
    for (const auto& [n, image] : generated) {
        if (n == name) return image.get();
    }
    return nullptr;
}

// The first image under a name wins; a later one is ignored while that entry remains.
void DrawList::AddGenerated(const std::string& name, std::shared_ptr<const GeneratedImage> image) {
    if (FindGenerated(name) == nullptr) generated.emplace_back(name, std::move(image));
}

// Copies the rectangle and affects commands begun from here on; one already open keeps the clip it
// took in Begin. Null lifts the clip.
void DrawListWriter::SetClip(const PixelRect* clip) {
    clipped_ = clip != nullptr;
    clip_ = clip != nullptr ? *clip : PixelRect{};
}

// Notes where the command's vertices and indices start. Commands cannot nest: End counts whatever
// was appended since this call.
void DrawListWriter::Begin(std::string_view texture) {
    cmd_ = DrawCommand{};
    cmd_.texture = texture;
    cmd_.clipped = clipped_;
    cmd_.clip = clip_;
    cmd_.paced = paced_;
    cmd_.firstVertex = static_cast<std::uint32_t>(out_.vertices.size());
    cmd_.firstIndex = static_cast<std::uint32_t>(out_.indices.size());
}

std::int32_t DrawListWriter::Vertex(Vector2 p, Vector2 uv, const std::uint8_t rgba[4]) {
    DrawVertex v;
    v.position = p;
    v.r = rgba[0];
    v.g = rgba[1];
    v.b = rgba[2];
    v.a = rgba[3];
    v.uv = uv;
    out_.vertices.push_back(v);
    // Counting from the command's own start keeps its index data, and so its hash, independent of
    // what was drawn before it.
    return static_cast<std::int32_t>(out_.vertices.size() - cmd_.firstVertex - 1);
}

void DrawListWriter::Triangle(std::int32_t a, std::int32_t b, std::int32_t c) {
    out_.indices.push_back(a);
    out_.indices.push_back(b);
    out_.indices.push_back(c);
}

// Closes the open command: measures its bounds, then either takes its geometry back out or hashes
// it and adds it to the list.
void DrawListWriter::End(float texturePixels, std::uint64_t salt) {
    cmd_.vertexCount = static_cast<std::uint32_t>(out_.vertices.size()) - cmd_.firstVertex;
    cmd_.indexCount = static_cast<std::uint32_t>(out_.indices.size()) - cmd_.firstIndex;
    bool keep = cmd_.indexCount > 0;
    if (keep) {
        const DrawVertex* v = out_.vertices.data() + cmd_.firstVertex;
        float minX = v[0].position.x, maxX = minX, minY = v[0].position.y, maxY = minY;
        for (std::uint32_t i = 1; i < cmd_.vertexCount; ++i) {
            minX = std::min(minX, v[i].position.x);
            maxX = std::max(maxX, v[i].position.x);
            minY = std::min(minY, v[i].position.y);
            maxY = std::max(maxY, v[i].position.y);
        }
        cmd_.minX = minX;
        cmd_.maxX = maxX;
        cmd_.minY = minY;
        cmd_.maxY = maxY;
        // A shape without area is dropped even with `keepHidden_`; being off the screen is
        // forgiven then. Touching does not count as visible: a shape from x = -20 to 0 is dropped.
        keep = maxX > minX && maxY > minY &&
               (keepHidden_ || (maxX > 0 && maxY > 0 && minX < static_cast<float>(out_.width) &&
                                minY < static_cast<float>(out_.height)));
        if (keep && cmd_.clipped && !keepHidden_) {
            const PixelRect& r = cmd_.clip;
            keep = r.x1 > r.x0 && r.y1 > r.y0 && maxX > static_cast<float>(r.x0) &&
                   minX < static_cast<float>(r.x1) && maxY > static_cast<float>(r.y0) &&
                   minY < static_cast<float>(r.y1);
        }
    }
    // Cutting both arrays back to where Begin found them leaves no trace of the command, so the
    // next one starts at the same offsets.
    if (!keep) {
        out_.vertices.resize(cmd_.firstVertex);
        out_.indices.resize(cmd_.firstIndex);
        return;
    }
    cmd_.texturePixels = texturePixels;
    // The hash covers what is listed here. `texturePixels` and `paced` stay out, so commands that
    // differ in those alone hash the same.
    Hasher h;
    h.Add(cmd_.texture.data(), cmd_.texture.size());
    h.Add(out_.vertices.data() + cmd_.firstVertex, cmd_.vertexCount * sizeof(DrawVertex));
    h.Add(out_.indices.data() + cmd_.firstIndex, cmd_.indexCount * sizeof(std::int32_t));
    h.Add(salt);
    if (cmd_.clipped) h.Add(&cmd_.clip, sizeof(cmd_.clip));
    cmd_.hash = h.value();
    out_.commands.push_back(cmd_);
}

void BuildDrawList(const Scene& scene, const Camera& camera, int width, int height, DrawList& out,
                   DrawListOptions options) {
    out.width = width;
    out.height = height;
    out.clearColor = camera.backgroundColor;
    out.vertices.clear();
    out.indices.clear();
    out.commands.clear();
    out.generated.clear();

    Projection proj;
    const Transform& ct = camera.transform();
    proj.centre = ct.position().xy();
    // Through RotateZ so that quarter turns stay exact.
    const Vector3 axis = Transform::RotateZ({1, 0, 0}, -ct.eulerZ());
    proj.cosA = axis.x;
    // Turning the x axis by minus the angle gives (cos, -sin), hence the sign. At 90 degrees the
    // axis is (0, -1) and sinA is 1, so world +y points right on the screen.
    proj.sinA = -axis.y;
    // A size of zero or less gives 0, which skips the scene's renderers below; canvases are still
    // appended.
    proj.pixelsPerUnit = camera.orthographicSize > 0
                             ? static_cast<float>(height) / (2 * camera.orthographicSize)
                             : 0;
    proj.halfW = static_cast<float>(width) / 2;
    proj.halfH = static_cast<float>(height) / 2;

    thread_local std::vector<Entry> entries;
    // The vector keeps its storage between calls, and with it pointers from the previous scene
    // walk, which must go before anything reads them.
    entries.clear();
    for (const auto& root : scene.roots())
        Collect(*root, nullptr, entries);
    // Must be stable: renderers with equal keys keep the order of the walk, parents before
    // children, so overlaps do not flicker between frames.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });

    Builder b(out, proj, options.keepHidden);
    if (proj.pixelsPerUnit > 0 && width > 0 && height > 0) {
        for (const Entry& e : entries) {
            // A renderer may add no command or many, so the new ones are found by the count before
            // it. Setting `paced` after End is fine because the hash leaves it out.
            const std::size_t before = out.commands.size();
            if (auto* s = dynamic_cast<const SpriteRenderer*>(e.renderer)) {
                EmitSprite(b, *s);
            } else if (auto* l = dynamic_cast<const LineRenderer*>(e.renderer)) {
                EmitLine(b, *l);
            } else if (auto* p = dynamic_cast<const ParticleSystem*>(e.renderer)) {
                EmitParticles(b, *p);
            }
            if (e.renderer->paced) {
                for (std::size_t k = before; k < out.commands.size(); ++k)
                    out.commands[k].paced = true;
            }
        }
    }

    // Marks the boundary: commands before this index come from the scene's renderers, those from
    // it on from canvases, which therefore draw on top.
    out.sceneCommands = out.commands.size();
    if (width > 0 && height > 0) {
        // Canvases are looked for on root objects alone and appended in root order; sorting keys
        // play no part here.
        for (const auto& root : scene.roots()) {
            if (!root->activeSelf() || root->pendingDestroy()) continue;
            if (Canvas* canvas = root->GetComponent<Canvas>();
                canvas != nullptr && canvas->enabled())
                canvas->AppendTo(out, options.keepHidden);
        }
    }

    Hasher h;
    // Width and height fill separate halves of the word, so 800 x 600 and 600 x 800 differ. Going
    // through 32 bits unsigned keeps a negative height from spilling into the width.
    h.Add((static_cast<std::uint64_t>(static_cast<std::uint32_t>(width)) << 32) |
          static_cast<std::uint32_t>(height));
    const std::uint8_t clearBytes[4] = {Byte(out.clearColor.r), Byte(out.clearColor.g),
                                        Byte(out.clearColor.b), Byte(out.clearColor.a)};
    h.Add(clearBytes, 4);
    // Copied after size and clear colour went in, so both hashes depend on those. When nothing but
    // paced commands change, `hash` moves and `unpacedHash` stays; with none paced the two are
    // equal.
    Hasher unpaced = h;
    for (const DrawCommand& c : out.commands) {
        h.Add(c.hash);
        if (!c.paced) unpaced.Add(c.hash);
    }
    out.hash = h.value();
    out.unpacedHash = unpaced.value();
}

}  // namespace engine
