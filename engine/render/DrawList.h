// A frame's draw commands: every visible renderer as screen-space triangles, in draw order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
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

// Whole pixels [x0, x1) x [y0, y1) from the top-left corner.
struct PixelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool operator==(const PixelRect&) const = default;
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
    // When `clipped`, only the pixels in `clip` show (a list's rows inside its frame).
    bool clipped = false;
    PixelRect clip;
    // Changes whenever anything that shows changes: texture, geometry, colours.
    std::uint64_t hash = 0;
    // From a paced renderer (Renderer::paced).
    bool paced = false;
};

// Pixels the program makes itself (a glyph atlas), drawn like an image file. Its name starts with
// '@' (see IsGeneratedImageName), which no sprite file's name does.
// White at the given coverage (glyphs, tinted by the vertex colours): one byte a pixel here, a
// quarter of what the texture made of it takes.
struct GeneratedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;  // 0 clear .. 255 opaque, rows from the top
    std::uint64_t version = 0;        // raised whenever the pixels or the size change
};

inline bool IsGeneratedImageName(std::string_view name) {
    return !name.empty() && name.front() == '@';
}

struct DrawList {
    int width = 0;
    int height = 0;
    Color clearColor = Color::black();
    std::vector<DrawVertex> vertices;
    std::vector<std::int32_t> indices;
    std::vector<DrawCommand> commands;
    // commands[0, sceneCommands) are the scene's; the UI's follow, drawn above them. A list
    // made by hand is all scene unless it says otherwise.
    std::size_t sceneCommands = static_cast<std::size_t>(-1);
    // The generated images the commands draw, by name; shared so that the list stays drawable
    // even if their maker is gone before it is drawn.
    std::vector<std::pair<std::string, std::shared_ptr<const GeneratedImage>>> generated;
    // Equal hashes: the frames look the same (size, clear colour and every command).
    std::uint64_t hash = 0;
    // The same over the commands that are not paced: equal while only paced motion changed.
    std::uint64_t unpacedHash = 0;

    // nullptr when the list does not carry an image of that name.
    const GeneratedImage* FindGenerated(std::string_view name) const;
    // Adds `image` under `name` unless the list already carries that name.
    void AddGenerated(const std::string& name, std::shared_ptr<const GeneratedImage> image);
};

// Appends commands of screen-space triangles to a list, with bounds and hashes as the scene's
// own commands have (the UI pass writes through this).
class DrawListWriter {
public:
    // `keepHidden` as in DrawListOptions: keep commands that lie wholly off the screen.
    DrawListWriter(DrawList& out, bool keepHidden) : out_(out), keepHidden_(keepHidden) {}

    void Begin(std::string_view texture);
    // Returns the vertex's index within the current command.
    std::int32_t Vertex(Vector2 pixel, Vector2 uv, const std::uint8_t rgba[4]);
    void Triangle(std::int32_t a, std::int32_t b, std::int32_t c);
    // a, b, c, d round the quad.
    void Quad(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    // Keeps the command if any of it shows; `salt` joins its hash (a generated image's version,
    // so new pixels redraw it). `texturePixels` as in DrawCommand.
    void End(float texturePixels, std::uint64_t salt = 0);

    DrawList& list() { return out_; }
    bool keepHidden() const { return keepHidden_; }
    // Commands begun from now on show only within `clip` (nullptr: anywhere).
    void SetClip(const PixelRect* clip);
    // Commands begun from now on come from paced motion (DrawCommand::paced).
    void SetPaced(bool paced) { paced_ = paced; }

private:
    DrawList& out_;
    bool keepHidden_;
    bool clipped_ = false;
    bool paced_ = false;
    PixelRect clip_;
    DrawCommand cmd_;
};

struct DrawListOptions {
    // Also give commands for what does not show: fully clear renderers and ones off the screen
    // (to learn which images a scene will soon draw, and at what size).
    bool keepHidden = false;
};

// Builds the frame seen by `camera` on a screen of `width` x `height` pixels into `out`,
// reusing its buffers. Every active and enabled SpriteRenderer and ParticleSystem gives at most
// one command (none when nothing of it shows), a LineRenderer its strip in pieces of a few dozen
// pixels and its two caps, one command each (those that show); commands are ordered by DrawKeyOf
// (sorting group order, then the renderer's own order), ties in hierarchy order (roots in
// creation order, each object before its children). Commands entirely off the screen are
// dropped. The camera's projection is recomputed for this size, whatever screen it is set up for.
// Then comes the UI pass: every active Canvas at the root of the scene appends its controls'
// commands, so they draw above the whole scene.
void BuildDrawList(const Scene& scene, const Camera& camera, int width, int height, DrawList& out,
                   DrawListOptions options = {});

}  // namespace engine
