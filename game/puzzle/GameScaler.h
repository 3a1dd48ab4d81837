// World sizes derived from the screen: the camera's half-height and the pixel gaps between cells.
#pragma once

#include "engine/core/Math.h"
#include "engine/platform/Platform.h"

class GameScaler {
public:
    static constexpr float TABLET_ASPECT_RATIO = 1.4f;
    static constexpr float HALF_WIDTH = 5.35f;
    static constexpr float TABLET_HALF_WIDTH = 6.5f;
    // Height / width of the widest screen the layout is made for (a 3:4 tablet).
    static constexpr float WIDEST_PORTRAIT_ASPECT_RATIO = 4.0f / 3.0f;
    static constexpr float BLOCK_SIZE = 1.0f;
    static constexpr int BOARD_TILE_DISTANCE = 3;
    static constexpr int SCALED_BLOCK_TILE_DISTANCE = 1;
    static constexpr float SCALED_BLOCK_SCALE = 0.6f;

    // Screen height / width in pixels, from the active scene's platform.
    static float GetAspectRatio();
    // The camera half-height that shows 2 x 5.35 (phone) or 2 x 6.5 (tablet) units across.
    static float GetOrthographicSize();
    // World length of y screen pixels.
    static float ScreenToWorld(float y);
    // (main camera's world y - half-height - 0.5) * 0.5.
    static float GetBlockY();
    static engine::Vector3 GetBoardTileScale();
    static engine::Vector3 GetScaledBlockTileScale();

    // The same formulas for an explicit screen, for scene set-up and tests.
    static float OrthographicSizeFor(int width, int height);
    // With the system's bars: the layout is made for the safe area (its shape picks the size),
    // and the camera's half-height is that much more so the view still fills the screen.
    static float OrthographicSizeFor(int width, int height, engine::SafeInsets insets);
    // How far the camera moves (world units) so that the layout's top centre, which sits at the
    // top centre of a screen without bars, sits at the safe area's.
    static engine::Vector2 SafeAreaShiftFor(int width, int height, engine::SafeInsets insets);
};
