// Canvas fit to phones, tablets and wide windows; anchors, pivots, offsets and scale.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// The first two fields are screen pixels, width and height are canvas units, scale is pixels per
// canvas unit, and left is the pixel width of the bar beside a pillarboxed column.
struct FitCase {
    int w, h;
    float scale, width, height, left;
};

TEST(CanvasFitTest, EveryScreenShowsTheWholeReferenceAndWideOnesArePillarboxed) {
    const FitCase cases[] = {
        {1080, 1920, 1, 1080, 1920, 0},              // the reference phone
        {540, 960, 0.5f, 1080, 1920, 0},             // the same shape, smaller
        {1536, 2048, 2048.f / 1920, 1440, 1920, 0},  // 3:4 tablet: height matches, wider canvas
        {1080, 2400, 1, 1080, 2400, 0},              // tall phone: width matches, taller canvas
        {1920, 1080, 1080.f / 1920, 1440, 1920, (1920 - 810) / 2.f},  // wide: a 3:4 column
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The smaller of the two ratios to the reference wins, so neither side is cut. For 1536 x
        // 2048 they are 1.422 and 1.067; taking 1.067 makes the canvas 1536 / 1.067 = 1440 wide.
        // At 1920 x 1080 the 0.75 limit first narrows the column to 810 pixels, then 1080 / 1920 =
        // 0.5625 gives 810 / 0.5625 = 1440 units.
        const CanvasFit f = Canvas::Fit(c.w, c.h, {1080, 1920}, 0.75f);
        EXPECT_NEAR(f.scale, c.scale, 1e-5);
        EXPECT_NEAR(f.width, c.width, 0.01);
        EXPECT_NEAR(f.height, c.height, 0.01);
        EXPECT_NEAR(f.left, c.left, 0.01);
        EXPECT_GE(f.width, 1080 - 0.01);
        EXPECT_GE(f.height, 1920 - 0.01);
        // The canvas's corners land inside the screen.
        EXPECT_NEAR(f.ToPixels({0, f.height}).y, 0, 0.01);
        EXPECT_LE(f.ToPixels({f.width, 0}).x, static_cast<float>(c.w) + 0.01f);
    }
    // A screen without width gives scale 0, so code that divides by the scale must check for it
    // first.
    EXPECT_EQ(Canvas::Fit(0, 100, {1080, 1920}, 0.75f).scale, 0);
}

// Canvas y runs up and a rectangle's x and y are its lowest corner. The size is the anchor span
// plus sizeDelta, and position moves the pivot from its anchor point. In the bottom-right case the
// pivot lands at (1000 - 100, 0 + 50) = (900, 50); taking off half of 200 x 100 leaves (800, 0).
struct RectCase {
    const char* what;
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, position;
    UiRect expected;  // in a 1000 x 2000 parent at the origin
};

TEST(RectTransformTest, AnchorsPivotSizeAndOffsetsPlaceTheRectangle) {
    const UiRect parent{0, 0, 1000, 2000};
    const RectCase cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 100},
         {0, 0},
         {400, 950, 200, 100}},
        {"top-left corner, pivot top-left",
         {0, 1},
         {0, 1},
         {0, 1},
         {200, 100},
         {20, -30},
         {20, 1870, 200, 100}},
        {"bottom-right, pivot centre",
         {1, 0},
         {1, 0},
         {0.5f, 0.5f},
         {200, 100},
         {-100, 50},
         {800, 0, 200, 100}},
        {"stretched whole", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0, 1000, 2000}},
        {"stretched with insets",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-40, -60},
         {0, 0},
         {20, 30, 960, 1940}},
        {"top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 150}, {0, 0}, {0, 1850, 1000, 150}},
    };
    for (const RectCase& c : cases) {
        SCOPED_TRACE(c.what);
        // No game object or canvas is needed here: the result depends on these five fields and the
        // parent rectangle passed in.
        RectTransform rt;
        rt.anchorMin = c.anchorMin;
        rt.anchorMax = c.anchorMax;
        rt.pivot = c.pivot;
        rt.sizeDelta = c.sizeDelta;
        rt.anchoredPosition = c.position;
        const UiRect r = rt.LocalRectIn(parent);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3);
        EXPECT_NEAR(r.width, c.expected.width, 1e-3);
        EXPECT_NEAR(r.height, c.expected.height, 1e-3);
    }
}

TEST(RectTransformTest, OffsetsRoundTripThroughSizeAndPosition) {
    RectTransform rt;
    // An off-centre pivot makes the conversion weigh it on each axis. The offsets below give a
    // size delta of (-40, -60) and a position of (10 - 40 * 0.25, 20 - 60 * 0.75) = (0, -25); a
    // centred pivot would hide a mix-up of the two axes.
    rt.pivot = {0.25f, 0.75f};
    // Offsets are measured from the anchors to the matching corners, so an inset at the right or
    // top is negative: 1000 - 30 = 970 and 1000 - 40 = 960 below.
    rt.Stretch({0, 0}, {1, 1}, {10, 20}, {-30, -40});
    EXPECT_NEAR(rt.offsetMin().x, 10, 1e-4);
    EXPECT_NEAR(rt.offsetMin().y, 20, 1e-4);
    EXPECT_NEAR(rt.offsetMax().x, -30, 1e-4);
    EXPECT_NEAR(rt.offsetMax().y, -40, 1e-4);
    const UiRect r = rt.LocalRectIn({0, 0, 1000, 1000});
    EXPECT_NEAR(r.x, 10, 1e-3);
    EXPECT_NEAR(r.xMax(), 970, 1e-3);
    EXPECT_NEAR(r.y, 20, 1e-3);
    EXPECT_NEAR(r.yMax(), 960, 1e-3);
}

// The same layout on the three screen shapes: a bar across the top, a button at the bottom-right
// corner inside a centred panel, and a scaled child.
class CanvasLayoutOnScreens : public testsupport::UiFixture,
                              public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    // The parameter is already set when the fixture is constructed, so it can choose the screen
    // size here.
    CanvasLayoutOnScreens() : UiFixture(GetParam().first, GetParam().second) {}
};

TEST_P(CanvasLayoutOnScreens, ChildrenAreLaidOutInTheirParentAndMappedToPixels) {
    GameObject& bar = scene.CreateGameObject("Bar", &canvasObject->transform());
    auto& barRect = bar.AddComponent<RectTransform>([](RectTransform& r) {
        r.Stretch({0, 1}, {1, 1}, {0, -200}, {0, 0});
    });
    GameObject& panel = Child("Panel", {0.5f, 0.5f}, {800, 600});
    // The centre sits 60 left of the panel's right edge and 35 above its bottom; less half of 100
    // x 50, that gives the 110 and 10 checked below.
    GameObject& corner = Child("Corner", {1, 0}, {100, 50}, {-60, 35}, &panel);
    GameObject& squeezed = Child("Squeezed", {0.5f, 0.5f}, {200, 200}, {0, 0}, &panel);
    squeezed.transform().SetLocalScale({0.5f, 0.5f, 1});
    // Its centre is 10 units in from the corner and it is 20 wide, so it touches that corner, and
    // must still do so at half scale.
    GameObject& inner = Child("Inner", {1, 1}, {20, 20}, {-10, -10}, &squeezed);

    const CanvasFit fit = canvas->FitFor(platform.ScreenWidth(), platform.ScreenHeight());
    // Layout runs once the whole tree exists, since the rectangles read below are its results for
    // this fit.
    canvas->Layout(fit);
    const float W = fit.width, H = fit.height;
    EXPECT_EQ(barRect.canvasRect(), (UiRect{0, H - 200, W, 200}));
    const UiRect p = panel.GetComponent<RectTransform>()->canvasRect();
    EXPECT_NEAR(p.x, W / 2 - 400, 1e-3);
    EXPECT_NEAR(p.y, H / 2 - 300, 1e-3);
    const UiRect c = corner.GetComponent<RectTransform>()->canvasRect();
    EXPECT_NEAR(c.x, p.xMax() - 110, 1e-3);
    EXPECT_NEAR(c.y, p.y + 10, 1e-3);
    // Scale about the pivot: half size round the same centre, and its child scaled with it.
    const UiRect s = squeezed.GetComponent<RectTransform>()->canvasRect();
    EXPECT_NEAR(s.width, 100, 1e-3);
    EXPECT_NEAR(s.center().x, p.center().x, 1e-3);
    const UiRect i = inner.GetComponent<RectTransform>()->canvasRect();
    EXPECT_NEAR(i.width, 10, 1e-3);
    EXPECT_NEAR(i.xMax(), s.xMax(), 1e-3);
    EXPECT_NEAR(i.yMax(), s.yMax(), 1e-3);

    // In pixels the bar spans the visible column from its top.
    const Vector2 tl = fit.ToPixels({0, H});
    const Vector2 br = fit.ToPixels({W, H - 200});
    EXPECT_NEAR(tl.y, 0, 1e-2);
    EXPECT_NEAR(br.y, 200 * fit.scale, 1e-2);
    // The column is the full screen width until that exceeds three quarters of the height: 1080,
    // 1536 and 810 pixels for the three screens.
    EXPECT_NEAR(br.x - tl.x,
                std::min<float>(static_cast<float>(GetParam().first),
                                0.75f * static_cast<float>(GetParam().second)),
                0.05);
}

// The shapes lie below, exactly at and above the 0.75 width limit, so both the filled and the
// pillarboxed paths run.
INSTANTIATE_TEST_SUITE_P(Screens, CanvasLayoutOnScreens,
                         ::testing::Values(std::pair{1080, 1920}, std::pair{1536, 2048},
                                           std::pair{1920, 1080}));

}  // namespace
