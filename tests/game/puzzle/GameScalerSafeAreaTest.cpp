// The world's view with the system's bars: the layout sized for the safe area, the camera moved
// so the layout's top sits below the top bar, the view still filling the screen.
#include <gtest/gtest.h>

#include "game/puzzle/GameScaler.h"

namespace {

struct ViewCase {
    const char* what;
    int w, h;
    engine::SafeInsets insets;
    bool keepsScale;  // the safe area is tall enough for the layout at the screen's own scale
};

TEST(GameScalerSafeAreaTest, TheLayoutFitsTheSafeAreaAndItsTopSitsBelowTheTopBar) {
    const ViewCase cases[] = {
        {"20:9 phone", 1080, 2400, {110, 0, 60, 0}, true},
        {"19.5:9 phone", 1080, 2340, {110, 0, 60, 0}, true},
        {"9:16 phone with bars", 1080, 1920, {110, 0, 60, 0}, true},
        {"tablet with a top bar", 1536, 2048, {100, 0, 0, 0}, false},
        {"side cut-out", 2340, 1080, {0, 0, 0, 120}, true},
        {"no bars", 1536, 2048, {}, true},
    };
    for (const ViewCase& c : cases) {
        SCOPED_TRACE(c.what);
        const engine::SafeInsets in = c.insets;
        const int safeW = c.w - in.left - in.right, safeH = c.h - in.top - in.bottom;
        const float half = GameScaler::OrthographicSizeFor(c.w, c.h, in);
        const float perPixel = 2 * half / static_cast<float>(c.h);
        // The safe area shows exactly the view a screen of its own shape would.
        EXPECT_NEAR(perPixel * static_cast<float>(safeH),
                    2 * GameScaler::OrthographicSizeFor(safeW, safeH), 1e-3);
        const float plainPerPixel =
            2 * GameScaler::OrthographicSizeFor(c.w, c.h) / static_cast<float>(c.h);
        if (c.keepsScale) {
            EXPECT_NEAR(perPixel, plainPerPixel, 1e-5);
        } else {
            EXPECT_GT(perPixel, plainPerPixel);  // smaller on the screen, so all of it fits
        }
        // The camera rises by the top bar and moves aside by half the side bars' difference.
        const engine::Vector2 shift = GameScaler::SafeAreaShiftFor(c.w, c.h, in);
        EXPECT_NEAR(shift.y, static_cast<float>(in.top) * perPixel, 1e-4);
        EXPECT_NEAR(shift.x, static_cast<float>(in.right - in.left) / 2 * perPixel, 1e-4);
    }
    EXPECT_FLOAT_EQ(GameScaler::OrthographicSizeFor(1080, 1920, {}),
                    GameScaler::OrthographicSizeFor(1080, 1920));
}

}  // namespace
