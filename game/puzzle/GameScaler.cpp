// GameScaler: screen-derived sizes.
#include "game/puzzle/GameScaler.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"

namespace {

// Turns pixel sizes into world units for the active scene's screen. The explicit-screen functions
// hold the arithmetic, and the others feed them the platform's current size and insets, so results
// follow the screen at each call. Those others throw when no scene is active.
engine::Platform& ActivePlatform() {
    engine::Scene* s = engine::Scene::Active();
    if (s == nullptr) throw std::logic_error("GameScaler needs an active scene");
    return s->platform();
}

}  // namespace

float GameScaler::GetAspectRatio() {
    engine::Platform& p = ActivePlatform();
    return static_cast<float>(p.ScreenHeight()) / static_cast<float>(p.ScreenWidth());
}

float GameScaler::OrthographicSizeFor(int width, int height) {
    // A screen wider than a 3:4 tablet (a desktop window, a landscape monitor) sees as much
    // height as that tablet, so the whole portrait game stays in view with room at the sides.
    const float a = std::max(static_cast<float>(height) / static_cast<float>(width),
                             WIDEST_PORTRAIT_ASPECT_RATIO);
    // A 1080 x 2400 screen gives 2.22 x 5.35 = 11.89. A 1920 x 1080 window is raised from 0.56 to
    // 1.33 and gives 1.33 x 6.5 = 8.67. A ratio of exactly 1.4 counts as a tablet.
    return a > TABLET_ASPECT_RATIO ? a * HALF_WIDTH : a * TABLET_HALF_WIDTH;
}

float GameScaler::OrthographicSizeFor(int width, int height, engine::SafeInsets insets) {
    const engine::SafeInsets in = insets.For(width, height);
    const int safeHeight = height - in.top - in.bottom;
    // Scales from safe height to full height, so units per pixel stay those of the safe area.
    return OrthographicSizeFor(width - in.left - in.right, safeHeight) *
           static_cast<float>(height) / static_cast<float>(safeHeight);
}

engine::Vector2 GameScaler::SafeAreaShiftFor(int width, int height, engine::SafeInsets insets) {
    if (width <= 0 || height <= 0) return {0, 0};
    const engine::SafeInsets in = insets.For(width, height);
    // For 1080 x 2400 with a top inset of 100 this is about 0.0099, so the camera moves up 0.99
    // and the layout appears that much lower.
    const float perPixel = 2 * OrthographicSizeFor(width, height, in) / static_cast<float>(height);
    return {static_cast<float>(in.right - in.left) / 2 * perPixel,
            static_cast<float>(in.top) * perPixel};
}

float GameScaler::GetOrthographicSize() {
    engine::Platform& p = ActivePlatform();
    return OrthographicSizeFor(p.ScreenWidth(), p.ScreenHeight(), p.SafeAreaInsets());
}

float GameScaler::ScreenToWorld(float y) {
    return y / static_cast<float>(ActivePlatform().ScreenHeight()) * GetOrthographicSize() * 2;
}

float GameScaler::GetBlockY() {
    engine::Camera* cam = engine::Camera::main();
    if (cam == nullptr) throw std::logic_error("GameScaler::GetBlockY needs a main camera");
    // Midway between the view's bottom edge and 0.5 below world zero: with the camera at y 0 and
    // half-height 11.89 it is about -6.2.
    return (cam->transform().position().y - GetOrthographicSize() - 0.5f) * 0.5f;
}

engine::Vector3 GameScaler::GetBoardTileScale() {
    float s = 1 - ScreenToWorld(static_cast<float>(BOARD_TILE_DISTANCE));
    return {s, s, s};
}

engine::Vector3 GameScaler::GetScaledBlockTileScale() {
    float s =
        1 - ScreenToWorld(static_cast<float>(SCALED_BLOCK_TILE_DISTANCE)) / SCALED_BLOCK_SCALE;
    return {s, s, s};
}
