// The canvas within the platform's safe area: the fit, backdrops reaching the screen's edges,
// and touches under the system's bars.
#include <gtest/gtest.h>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

struct SafeFitCase {
    const char* what;
    int w, h;
    SafeInsets insets;
    float scale, left, bottom;
    // The screen's edges in canvas units.
    float edgeLeft, edgeBottom, edgeRight, edgeTop;
};

TEST(CanvasSafeAreaFitTest, TheCanvasCoversTheSafeAreaAndKnowsWhereTheScreenEnds) {
    const SafeFitCase cases[] = {
        {"20:9 phone, status bar and gesture bar",
         1080,
         2400,
         {110, 0, 60, 0},
         1,
         0,
         60,
         0,
         -60,
         1080,
         2230 + 110},
        {"bars and a side cut-out",
         1080,
         2340,
         {110, 40, 60, 20},
         1020.f / 1080,
         20,
         60,
         -20 / (1020.f / 1080),
         -60 / (1020.f / 1080),
         1080 + 40 / (1020.f / 1080),
         2170 / (1020.f / 1080) + 110 / (1020.f / 1080)},
        {"no bars", 1536, 2048, {}, 2048.f / 1920, 0, 0, 0, 0, 1440, 1920},
        // Wider than the layout: the column's sides stay its own; only the bars' edges move.
        {"wide window with a top bar",
         1920,
         1080,
         {80, 0, 0, 0},
         1000.f / 1920,
         (1920 - 750) / 2.f,
         0,
         0,
         0,
         1440,
         1920 + 80 / (1000.f / 1920)},
        // Bars that leave no room down the screen are dropped that way.
        {"bars taller than the screen",
         720,
         1280,
         {800, 0, 600, 0},
         720.f / 1080,
         0,
         0,
         0,
         0,
         1080,
         1920},
    };
    for (const SafeFitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CanvasFit f = Canvas::Fit(c.w, c.h, {1080, 1920}, 0.75f, c.insets);
        EXPECT_NEAR(f.scale, c.scale, 1e-5);
        EXPECT_NEAR(f.left, c.left, 0.01);
        EXPECT_NEAR(f.bottom, c.bottom, 0.01);
        EXPECT_NEAR(f.edgeLeft, c.edgeLeft, 0.01);
        EXPECT_NEAR(f.edgeBottom, c.edgeBottom, 0.01);
        EXPECT_NEAR(f.edgeRight, c.edgeRight, 0.01);
        EXPECT_NEAR(f.edgeTop, c.edgeTop, 0.01);
        // The whole reference still shows, and the canvas's top-right corner lands on the safe
        // area's.
        EXPECT_GE(f.width, 1080 - 0.01);
        EXPECT_GE(f.height, 1920 - 0.01);
        const SafeInsets in = c.insets.For(c.w, c.h);
        EXPECT_NEAR(f.ToPixels({0, f.height}).y, static_cast<float>(in.top), 0.01);
        EXPECT_LE(f.ToPixels({f.width, 0}).x, static_cast<float>(c.w - in.right) + 0.01f);
        EXPECT_NEAR(f.ToPixels({0, 0}).y, static_cast<float>(c.h - in.bottom), 0.01);
        // The screen's corners, through the edges.
        if (c.w <= c.h) {
            EXPECT_NEAR(f.ToPixels({f.edgeLeft, f.edgeTop}).x, 0, 0.01);
            EXPECT_NEAR(f.ToPixels({f.edgeRight, f.edgeBottom}).x, static_cast<float>(c.w), 0.01);
        }
        EXPECT_NEAR(f.ToPixels({f.edgeLeft, f.edgeTop}).y, 0, 0.01);
        EXPECT_NEAR(f.ToPixels({f.edgeRight, f.edgeBottom}).y, static_cast<float>(c.h), 0.01);
    }
}

class CanvasSafeAreaTest : public testsupport::UiFixture {
protected:
    CanvasSafeAreaTest() : UiFixture(1080, 2400) { platform.SetSafeAreaInsets({110, 0, 60, 0}); }
    CanvasFit LaidOut() {
        const CanvasFit fit = canvas->FitFor(platform.ScreenWidth(), platform.ScreenHeight());
        canvas->Layout(fit);
        return fit;
    }
    // Screen pixels, top-left origin, as a screenshot has them.
    UiRect Pixels(GameObject& o, const CanvasFit& fit) {
        const UiRect r = Canvas::ScreenRectOf(*o.GetComponent<RectTransform>(), fit);
        return {r.x, static_cast<float>(platform.ScreenHeight()) - r.yMax(), r.width, r.height};
    }
};

// A backdrop's edges on the safe area's reach the screen's; a band's inner edge stays where the
// layout put it; a control and a backdrop's children stay inside.
TEST_F(CanvasSafeAreaTest, BackdropsReachTheScreensEdgesAndControlsStayInside) {
    GameObject& backdrop = scene.CreateGameObject("Backdrop", &canvasObject->transform());
    backdrop.AddComponent<RectTransform>([](RectTransform& r) {
        r.Stretch({0, 0}, {1, 1});
        r.reachesScreenEdges = true;
    });
    GameObject& band = scene.CreateGameObject("Band", &canvasObject->transform());
    band.AddComponent<RectTransform>([](RectTransform& r) {
        r.Stretch({0, 1}, {1, 1}, {0, -380}, {0, 0});
        r.reachesScreenEdges = true;
    });
    GameObject& card = Child("Card", {0.5f, 1}, {600, 200}, {0, -100}, &backdrop);
    GameObject& corner = Child("Corner", {0, 1}, {136, 136}, {100, -96});
    // Marked, but standing clear of every edge: it keeps its place.
    GameObject& inner = Child("Inner", {0.5f, 0.5f}, {300, 300});
    inner.GetComponent<RectTransform>()->reachesScreenEdges = true;

    const CanvasFit fit = LaidOut();
    EXPECT_EQ(Pixels(backdrop, fit), (UiRect{0, 0, 1080, 2400}));
    EXPECT_EQ(Pixels(band, fit), (UiRect{0, 0, 1080, 110 + 380}));
    EXPECT_EQ(Pixels(card, fit), (UiRect{240, 110, 600, 200}));
    EXPECT_EQ(Pixels(corner, fit), (UiRect{32, 110 + 28, 136, 136}));
    EXPECT_EQ(Pixels(inner, fit), (UiRect{390, 110 + (2230 - 300) / 2.f, 300, 300}));
}

// A dim that reaches under the bars takes the touches there too; a button keeps its own.
TEST_F(CanvasSafeAreaTest, TouchesUnderTheBarsReachWhatIsDrawnThere) {
    GameObject& dim = scene.CreateGameObject("Dim", &canvasObject->transform());
    dim.AddComponent<RectTransform>([](RectTransform& r) {
        r.Stretch({0, 0}, {1, 1});
        r.reachesScreenEdges = true;
    });
    dim.AddComponent<Image>().raycastTarget = true;
    int clicks = 0;
    GameObject& homeObject = Child("Home", {0, 1}, {136, 136}, {100, -96});
    homeObject.AddComponent<Image>();
    homeObject.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });
    const Vector2 home = CentreOf(homeObject);
    EXPECT_NEAR(home.y, 2400 - 110 - 96, 0.01);  // below the status bar, not under it

    // In the status bar, bottom-left origin: the dim takes it.
    Down({540, 2400 - 50});
    EXPECT_TRUE(platform.Input().IsClaimed(0));
    Up({540, 2400 - 50});
    Down(home);
    Up(home);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
