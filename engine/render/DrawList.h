// A frame's draw commands: every visible renderer as screen-space triangles, in draw order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Color.h"

namespace engine {

class Camera;
class Scene;

// Laid out like SDL's vertex (two floats, four bytes, two floats) so a backend can hand the
// array over without copying. Positions are pixels from the top-left corner, y down.
struct DrawVertex {
    Vector2 position;
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    Vector2 uv;  // 0..1 across the image, (0, 0) at its top-left
};

// One renderer's triangles. Indices count from the command's first vertex.
struct DrawCommand {
    std::string texture;  // the sprite's image name; empty: untextured (vertex colours only)
    std::uint32_t firstVertex = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t firstIndex = 0;
    std::uint32_t indexCount = 0;
    // The largest on-screen size the image is drawn at, in pixels: how large it need be loaded.
    float texturePixels = 0;
    // Bounds of the vertices, pixels.
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // Changes whenever anything that shows changes: texture, geometry, colours.
    std::uint64_t hash = 0;
};

struct DrawList {
    int width = 0;
    int height = 0;
    Color clearColor = Color::black();
    std::vector<DrawVertex> vertices;
    std::vector<std::int32_t> indices;
    std::vector<DrawCommand> commands;
    // Equal hashes: the frames look the same (size, clear colour and every command).
    std::uint64_t hash = 0;
};

struct DrawListOptions {
    // Also give commands for what does not show: fully clear renderers and ones off the screen
    // (to learn which images a scene will soon draw, and at what size).
    bool keepHidden = false;
};

// Builds the frame seen by `camera` on a screen of `width` x `height` pixels into `out`,
// reusing its buffers. Every active and enabled SpriteRenderer, LineRenderer and ParticleSystem
// gives at most one command (none when nothing of it shows); commands are ordered by DrawKeyOf
// (sorting group order, then the renderer's own order), ties in hierarchy order (roots in
// creation order, each object before its children). Commands entirely off the screen are
// dropped. The camera's projection is recomputed for this size, whatever screen it is set up for.
void BuildDrawList(const Scene& scene, const Camera& camera, int width, int height, DrawList& out,
                   DrawListOptions options = {});

}  // namespace engine
