// One turned quad a frame: the ring's angle and glow come from the material's time alone.
#include "scene/GlowRing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace scene {

void GlowRing::Paint(engine::UiPainter& painter, const engine::UiRect& rect) {
    // Paced: a new pose on the frames its rate asks for, the last one in between.
    if (pacer_.Due(scene())) shownTime_ = material ? material->GetFloat("_InTime") : 0;
    const float t = shownTime_;
    const float breath =
        breathSeconds > 0 ? std::sin(2 * std::numbers::pi_v<float> * t / breathSeconds) : 0;
    engine::Color c = DrawColor();
    c.a *= 0.75f + 0.25f * breath;
    engine::DrawListWriter& w = painter.writer();
    if ((c.a <= 0 && !w.keepHidden()) || sprite.empty()) return;
    const float half = std::min(rect.width, rect.height) / 2 * (1 + 0.03f * breath);
    const engine::Vector2 centre = rect.center();
    const float angle = -t * degreesPerSecond * std::numbers::pi_v<float> / 180;
    const float cs = std::cos(angle) * half, sn = std::sin(angle) * half;
    // Corners clockwise from the top-left, turned about the centre.
    const engine::Vector2 corner[4] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
    const engine::Vector2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::uint8_t rgba[4];
    engine::ColorBytes(c, rgba);
    const engine::CanvasFit& fit = painter.fit();
    w.SetPaced(true);
    w.Begin(sprite.name);
    w.SetPaced(false);
    std::int32_t v[4];
    for (int i = 0; i < 4; ++i) {
        const engine::Vector2 p{centre.x + corner[i].x * cs - corner[i].y * sn,
                                centre.y + corner[i].x * sn + corner[i].y * cs};
        v[i] = w.Vertex(fit.ToPixels(p), uv[i], rgba);
    }
    w.Quad(v[0], v[1], v[2], v[3]);
    w.End(2 * half * fit.scale);
}

}  // namespace scene
