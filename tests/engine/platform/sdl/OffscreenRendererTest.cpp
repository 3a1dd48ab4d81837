// Off-screen drawing at phone size: board squares and gaps, a held piece's tint, the cable,
// placeholders for missing images, image shrinking and the kept picture of what stands still.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/sdl/ImageLoader.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "game/puzzle/BlockLine.h"
#include "tests/support/SpriteFolder.h"
#include "tests/support/TouchDriver.h"

namespace {

namespace fs = std::filesystem;
using engine::DrawList;
using engine::OffscreenRenderer;
using engine::Rgba8;
using testsupport::SpriteFolder;

Rgba8 Html(const char* html) {
    const engine::Color c = *engine::Color::TryParseHtmlString(html);
    return {static_cast<std::uint8_t>(std::lround(c.r * 255)),
            static_cast<std::uint8_t>(std::lround(c.g * 255)),
            static_cast<std::uint8_t>(std::lround(c.b * 255)),
            static_cast<std::uint8_t>(std::lround(c.a * 255))};
}

::testing::AssertionResult Near(Rgba8 got, Rgba8 want, int tolerance = 2) {
    auto off = [&](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(got.r, want.r) || off(got.g, want.g) || off(got.b, want.b))
        return ::testing::AssertionFailure()
               << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want ("
               << int(want.r) << ", " << int(want.g) << ", " << int(want.b) << ")";
    return ::testing::AssertionSuccess();
}

constexpr const char* kSquare = "#8090A0";
constexpr const char* kBackground = "#203040";

// The fixture game at 1080 x 1920 with a plain look: white pieces (so a tint shows as itself),
// clear empty cells, sockets and plugs as small marks, everything else clear.
class GamePixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        sprites.Solid("background", Html(kBackground));
        sprites.Solid("cell/board", Html(kSquare));
        sprites.Solid("cell/empty", {0, 0, 0, 0});
        for (const char* p : {"1x1", "2x1", "1x2", "2x2", "3x1", "1x3", "3x2", "2x3"})
            sprites.Solid(std::string("piece/") + p, {255, 255, 255, 255});
        for (const char* k : {"cross", "double", "triple"}) {
            for (const char* where : {"", "board/"}) {
                sprites.Marked(std::string(where) + "slot/" + k, Html("#402010"));
                sprites.Marked(std::string(where) + "plug/" + k, Html("#104020"));
            }
        }
        for (const char* clear :
             {"cable/base", "cable/head", "board/wall", "fx/spark", "fx/finish", "ui/pointer",
              "character/0", "character/1", "character/2", "character/3", "character/4"})
            sprites.Solid(clear, {0, 0, 0, 0});
        h.Start();
        h.game().Now_Game_Start(true);
        h.Millis(700);  // the opening sequence has brought the tray in
        out = std::make_unique<OffscreenRenderer>(1080, 1920, sprites.path());
    }
    void Draw() {
        engine::BuildDrawList(*h.scene, *engine::Camera::main(), 1080, 1920, list);
        out->Draw(list);
    }
    // The pixel under a world point.
    Rgba8 At(engine::Vector3 world) {
        const engine::Vector2 s = touch.ScreenOf(world);
        return out->PixelAt(static_cast<int>(s.x), static_cast<int>(1920 - s.y));
    }
    Block& piece(std::size_t k) { return *h.board().NowLevel->answerBlocks.at(k); }

    SpriteFolder sprites;
    testsupport::GameHarness h;
    testsupport::TouchDriver touch{h};
    DrawList list;
    std::unique_ptr<OffscreenRenderer> out;
};

// Board square (c, r) is centred at world (c + 0.5, r + 2); squares (1, 1) and (2, 1) are
// empty in the fixture's first level.
TEST_F(GamePixelTest, ASquareShowsItsColourAndTheGapBetweenSquaresTheBackground) {
    Draw();
    EXPECT_TRUE(Near(At({1.5f, 3, 0}), Html(kSquare)));
    EXPECT_TRUE(Near(At({2.5f, 3, 0}), Html(kSquare)));
    EXPECT_TRUE(Near(At({2.0f, 3, 0}), Html(kBackground)));     // the 3-pixel gap between them
    EXPECT_TRUE(Near(At({1.5f, 3.5f, 0}), Html(kBackground)));  // and the one above
    // Off the board, above its top row: the background too.
    EXPECT_TRUE(Near(At({3.5f, 9.3f, 0}), Html(kBackground)));
}

TEST_F(GamePixelTest, AHeldPieceShowsItsTintThroughItsBackground) {
    Block& b = piece(0);  // 2 x 1: its centre lies on the gap between its two cells
    struct Case {
        engine::Vector2 at;  // level-space centre
        const char* tint;
    };
    for (const Case& c : {Case{{-0.5f, 1}, "#B2E0B4"}, Case{{-2.7f, -8}, "#E0A8AA"}}) {
        // A held piece fades to see-through over a moment; moving on re-applies the tint.
        const engine::Vector3 to = touch.WorldOfLevelPoint(c.at);
        touch.Drag(b, to + engine::Vector3(0.05f, 0, 0), false);
        h.Millis(300);
        touch.MoveTo(touch.ScreenOf(to));
        const engine::Vector3 centre = b.transform().position();
        b.bg->SetEnabled(false);
        Draw();
        const Rgba8 beneath = At(centre);
        b.bg->SetEnabled(true);
        Draw();
        const float a = b.bg->color.a;
        ASSERT_GT(a, 0.5f);
        const Rgba8 tint = Html(c.tint);
        auto mix = [&](std::uint8_t top, std::uint8_t under) {
            return static_cast<std::uint8_t>(std::lround(top * a + under * (1 - a)));
        };
        const Rgba8 want{mix(tint.r, beneath.r), mix(tint.g, beneath.g), mix(tint.b, beneath.b),
                         255};
        EXPECT_TRUE(Near(At(centre), want, 3)) << c.tint << " at alpha " << a;
        touch.Up(touch.ScreenOf(b.transform().position()));
        h.Millis(400);
    }
}

TEST_F(GamePixelTest, ACablesPixelsLieAlongItFromItsAnchorTowardsThePlug) {
    Block& b = piece(0);
    touch.Drag(b, touch.WorldOfLevelPoint({-1.5f, -1.0f}), false);  // held, cable stretched
    engine::LineRenderer& line = *b.line->lineRenderer;
    Draw();
    std::vector<Rgba8> with(1080 * 1920);
    for (int y = 0; y < 1920; ++y)
        for (int x = 0; x < 1080; ++x)
            with[static_cast<std::size_t>(y * 1080 + x)] = out->PixelAt(x, y);
    line.SetEnabled(false);
    Draw();

    std::vector<engine::Vector2> pts;
    for (const engine::Vector3& w : line.WorldPositions()) {
        const engine::Vector2 s = touch.ScreenOf(w);
        pts.push_back({s.x, 1920 - s.y});
    }
    ASSERT_GE(pts.size(), 2u);
    const float halfWidth =
        line.startWidth / 2 * 1920 / (2 * engine::Camera::main()->orthographicSize);
    auto distanceToCable = [&](float x, float y) {
        float best = 1e9f;
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            const engine::Vector2 a = pts[i], d = pts[i + 1] - pts[i];
            const float len2 = d.x * d.x + d.y * d.y;
            float t = len2 > 0 ? ((x - a.x) * d.x + (y - a.y) * d.y) / len2 : 0;
            t = std::clamp(t, 0.0f, 1.0f);
            best = std::min(best, std::hypot(x - (a.x + d.x * t), y - (a.y + d.y * t)));
        }
        return best;
    };
    int changed = 0;
    for (int y = 0; y < 1920; ++y) {
        for (int x = 0; x < 1080; ++x) {
            if (with[static_cast<std::size_t>(y * 1080 + x)] == out->PixelAt(x, y)) continue;
            ++changed;
            EXPECT_LE(distanceToCable(x + 0.5f, y + 0.5f), halfWidth + 2.5f) << x << ", " << y;
        }
    }
    // The cable shows from its anchor (nothing lies over it there) and has its width.
    const engine::Vector2 anchor = pts.front();
    EXPECT_NE(with[static_cast<std::size_t>(static_cast<int>(anchor.y) * 1080 +
                                            static_cast<int>(anchor.x))],
              out->PixelAt(static_cast<int>(anchor.x), static_cast<int>(anchor.y)));
    float length = 0;
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        const engine::Vector2 d = pts[i + 1] - pts[i];
        length += std::hypot(d.x, d.y);
    }
    // Most of it may hide beneath the piece near the plug, but not all.
    EXPECT_GT(changed, static_cast<int>(0.3f * length * 2 * halfWidth));
}

int DifferingPixels(const OffscreenRenderer& a, const OffscreenRenderer& b) {
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += !(a.PixelAt(x, y) == b.PixelAt(x, y));
    return differing;
}

// The shipped art, a piece with its cable dragged from the tray across the board and let go:
// every frame drawn over the kept picture equals the frame drawn from scratch, and most frames
// take most of their commands from the picture.
TEST(KeptPictureTest, ADraggedPieceAndItsCableBeneathTheBoardShowAsDrawnFromScratch) {
    testsupport::GameHarness h(PLUGBOARD_ASSETS_DIR, 540, 960);
    testsupport::TouchDriver touch{h};
    h.Start();
    h.game().Now_Game_Start(true);
    h.Millis(700);
    OffscreenRenderer kept(540, 960, PLUGBOARD_ASSETS_DIR);
    OffscreenRenderer fresh(540, 960, PLUGBOARD_ASSETS_DIR);
    fresh.renderer().SetPrefixCacheEnabled(false);
    DrawList list;
    int frames = 0, mostlyKept = 0;
    auto draw = [&](const char* what) {
        SCOPED_TRACE(what);
        engine::BuildDrawList(*h.scene, *engine::Camera::main(), 540, 960, list);
        kept.Draw(list);
        fresh.Draw(list);
        ++frames;
        const engine::DrawStats& st = kept.renderer().lastStats();
        mostlyKept += st.fromCache * 2 > st.commands;
        EXPECT_EQ(DifferingPixels(kept, fresh), 0) << "frame " << frames;
    };
    const Block& piece = *h.board().NowLevel->answerBlocks.at(0);
    const engine::Vector2 from = touch.ScreenOf(piece.transform().position());
    draw("before");
    touch.Down(from);
    draw("picked up");
    // Up over the board and across it, 12 pixels a frame.
    for (int k = 1; k <= 24; ++k) {
        touch.MoveTo({from.x + 4 * static_cast<float>(k), from.y + 12 * static_cast<float>(k)});
        draw("dragged");
    }
    touch.Up({from.x + 96, from.y + 288});
    for (int k = 0; k < 4; ++k) {
        h.Millis(50);
        draw("let go");
    }
    EXPECT_GE(mostlyKept, frames / 2);
}

// A small scene of its own: a 200 x 200 screen showing 2 x 2 units.
class SpriteSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.SetScreenSize(200, 200);
        engine::GameObject& o = scene.CreateGameObject("camera");
        o.transform().SetPosition({0, 0, -10});
        cam = &o.AddComponent<engine::Camera>([](engine::Camera& c) {
            c.orthographicSize = 1;
            c.backgroundColor = engine::Color(0, 0, 0, 1);
        });
    }
    engine::SpriteRenderer& Add(const std::string& name, engine::Vector3 at, int order,
                                int pixels = 100) {
        engine::GameObject& o = scene.CreateGameObject(name);
        o.transform().SetPosition(at);
        return o.AddComponent<engine::SpriteRenderer>([&](engine::SpriteRenderer& r) {
            r.sprite.name = name;
            r.sprite.pixelWidth = r.sprite.pixelHeight = pixels;
            r.sortingOrder = order;
        });
    }
    void Draw(OffscreenRenderer& r) {
        engine::BuildDrawList(scene, *cam, r.width(), r.height(), list);
        r.Draw(list);
    }

    SpriteFolder sprites;
    engine::HeadlessPlatform platform;
    engine::Scene scene{&platform};
    engine::Camera* cam = nullptr;
    DrawList list;
};

TEST_F(SpriteSceneTest, AMissingImageIsWarnedOnceAndDrawnMagentaTintedLikeAnyOther) {
    std::vector<std::string> warnings;
    engine::LogSink old = engine::SetLogSink([&](engine::LogSeverity s, std::string_view t) {
        if (s == engine::LogSeverity::Warning) warnings.emplace_back(t);
    });
    engine::SpriteRenderer& s = Add("nowhere/to-be-found", {}, 0);
    OffscreenRenderer r(200, 200, sprites.path());
    Draw(r);
    EXPECT_TRUE(Near(r.PixelAt(100, 100), {255, 0, 255, 255}));
    EXPECT_TRUE(Near(r.PixelAt(10, 10), {0, 0, 0, 255}));  // outside the 1 x 1 sprite
    s.color = engine::Color(0.5f, 1, 1, 1);
    Draw(r);
    EXPECT_TRUE(Near(r.PixelAt(100, 100), {128, 0, 255, 255}));
    engine::SetLogSink(old);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("sprites/nowhere/to-be-found.png"), std::string::npos);
}

TEST_F(SpriteSceneTest, ALargeImageIsLoadedNoLargerThanItIsDrawn) {
    sprites.Solid("big", {10, 200, 30, 255}, 400, 200);
    engine::SpriteRenderer& s = Add("big", {}, 0);
    s.sprite.pixelWidth = 100;  // 1 x 0.5 units: 100 x 50 pixels on this screen
    s.sprite.pixelHeight = 50;
    OffscreenRenderer r(200, 200, sprites.path());
    Draw(r);
    int w = 0, hgt = 0;
    ASSERT_TRUE(r.renderer().LoadedSize("big", w, hgt));
    EXPECT_EQ(w, 100);
    EXPECT_EQ(hgt, 50);
    EXPECT_TRUE(Near(r.PixelAt(100, 100), {10, 200, 30, 255}));
    // Drawn larger later, it is loaded again at the new size.
    s.transform().SetLocalScale({2, 2, 1});
    Draw(r);
    ASSERT_TRUE(r.renderer().LoadedSize("big", w, hgt));
    EXPECT_EQ(w, 200);
}

// The kept picture must never show a stale pixel: frames drawn over it equal frames drawn from
// scratch, whether the moving sprite moves apart from one above it or beneath it, a sprite
// beneath changes, or the colour goes.
TEST_F(SpriteSceneTest, FramesThroughTheCacheEqualFramesDrawnFromScratch) {
    sprites.Solid("under", {200, 40, 40, 255});
    sprites.Solid("over", {40, 40, 200, 128});
    sprites.Solid("lid", {40, 200, 40, 200});
    Add("under", {-0.3f, 0, 0}, 0);
    engine::SpriteRenderer& under2 = Add("under", {0.3f, 0, 0}, 1);
    engine::SpriteRenderer& over = Add("over", {0, 0, 0}, 2, 60);
    Add("lid", {0.7f, 0.7f, 0}, 3, 20);  // above the moving one, in a corner
    OffscreenRenderer cached(200, 200, sprites.path());
    cached.renderer().SetPrefixCacheMinimum(1);
    OffscreenRenderer fresh(200, 200, sprites.path());
    fresh.renderer().SetPrefixCacheEnabled(false);

    struct Step {
        const char* what;
        std::function<void()> change;
        std::size_t fromCache;  // commands the cached renderer took from its cache
    };
    auto moveTo = [&](float x, float y) {
        return [&over, x, y] { over.transform().SetPosition({x, y, 0}); };
    };
    const std::vector<Step> steps = {
        {"first frame", [] {}, 0},
        {"the moving sprite moves: the picture is made, the lid in it", moveTo(0.2f, 0.1f), 0},
        {"it moves again", moveTo(0.25f, -0.1f), 3},
        {"a sprite beneath turns (what lies on it is drawn over)",
         [&] { under2.transform().SetLocalEulerZ(30); }, 0},
        {"the moving sprite moves on: a larger picture", moveTo(-0.2f, 0), 0},
        {"and again", moveTo(-0.3f, 0), 3},
        {"it goes beneath the lid", moveTo(0.65f, 0.6f), 0},
        {"it moves on beneath the lid", moveTo(0.6f, 0.6f), 2},
        {"the clear colour changes", [&] { cam->backgroundColor = engine::Color::gray(); }, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Draw(cached);
        Draw(fresh);
        EXPECT_EQ(cached.renderer().lastStats().fromCache, step.fromCache);
        EXPECT_EQ(DifferingPixels(cached, fresh), 0);
    }
}

// An image of `edge` x `edge` pixels in four squares of these colours: top-left, top-right,
// bottom-left, bottom-right.
constexpr Rgba8 kQuarters[4] = {
    {220, 30, 30, 255}, {30, 30, 220, 255}, {30, 200, 30, 255}, {240, 240, 240, 255}};
DrawList Quarters(int edge) {
    DrawList quarters;
    quarters.width = quarters.height = edge;
    const int half = edge / 2;
    for (auto [x, y, c] : {std::tuple{0, 0, kQuarters[0]},
                           {half, 0, kQuarters[1]},
                           {0, half, kQuarters[2]},
                           {half, half, kQuarters[3]}}) {
        const auto first = static_cast<std::uint32_t>(quarters.vertices.size());
        for (auto [dx, dy] : {std::pair{0, 0}, {half, 0}, {half, half}, {0, half}}) {
            engine::DrawVertex v;
            v.position = {static_cast<float>(x + dx), static_cast<float>(y + dy)};
            v.r = c.r;
            v.g = c.g;
            v.b = c.b;
            quarters.vertices.push_back(v);
        }
        engine::DrawCommand cmd;
        cmd.firstVertex = first;
        cmd.vertexCount = 4;
        cmd.firstIndex = static_cast<std::uint32_t>(quarters.indices.size());
        cmd.indexCount = 6;
        for (int k : {0, 1, 2, 0, 2, 3})
            quarters.indices.push_back(k);
        quarters.commands.push_back(cmd);
    }
    return quarters;
}

// Images drawn at another size, tinted or turned are blitted from copies made as they show; each
// change of size, tint or angle shows, as a renderer that has made no copies yet draws it.
TEST_F(SpriteSceneTest, AScaledTintedOrTurnedImageShowsItsOwnPixelsAndFollowsEachChange) {
    const Rgba8 tl = kQuarters[0], tr = kQuarters[1], bl = kQuarters[2], br = kQuarters[3];
    sprites.Save("quarters", Quarters(20));
    engine::SpriteRenderer& s = Add("quarters", {}, 0, 20);  // 20 pixels: drawn as it is
    OffscreenRenderer kept(200, 200, sprites.path());
    const Rgba8 black{0, 0, 0, 255};
    auto half = [](Rgba8 c) {
        return Rgba8{c.r, static_cast<std::uint8_t>(c.g / 2), static_cast<std::uint8_t>(c.b / 2),
                     255};
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        Rgba8 upLeft, upRight, downLeft, downRight;  // 20 pixels from the middle
        Rgba8 corner;                                // at (62, 62)
    };
    const std::vector<Step> steps = {
        {"four times larger",
         [&] {
             s.transform().SetLocalScale({4, 4, 1});
         },
         tl, tr, bl, br, tl},
        {"tinted", [&] { s.color = engine::Color(1, 0.5f, 0.5f, 1); }, half(tl), half(tr), half(bl),
         half(br), half(tl)},
        {"a quarter turn",
         [&] {
             s.color = engine::Color::white();
             s.transform().SetLocalEulerZ(90);
         },
         tr, br, tl, bl, tr},
        {"smaller again",
         [&] {
             s.transform().SetLocalScale({3, 3, 1});
         },
         tr, br, tl, bl, black},
        {"turned by 30 degrees", [&] { s.transform().SetLocalEulerZ(30); }, tl, tr, bl, br, black},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        Draw(kept);
        OffscreenRenderer fresh(200, 200, sprites.path());
        Draw(fresh);
        EXPECT_EQ(kept.renderer().lastStats().copies, 1u);
        EXPECT_TRUE(Near(kept.PixelAt(80, 80), step.upLeft));
        EXPECT_TRUE(Near(kept.PixelAt(120, 80), step.upRight));
        EXPECT_TRUE(Near(kept.PixelAt(80, 120), step.downLeft));
        EXPECT_TRUE(Near(kept.PixelAt(120, 120), step.downRight));
        EXPECT_TRUE(Near(kept.PixelAt(62, 62), step.corner));
        EXPECT_EQ(DifferingPixels(kept, fresh), 0);
    }
}

// A frame that loads new images (a screen replacing another) lets go of the large images, and of
// the copies of any, that it does not draw; one drawn again later is loaded and copied again and
// shows as on a renderer that never let it go.
TEST_F(SpriteSceneTest, AnImageANewScreenDoesNotDrawIsLetGoAndShowsAsBeforeWhenItReturns) {
    sprites.Save("quarters", Quarters(400));
    sprites.Solid("other", {90, 90, 90, 255}, 64, 64);  // drawn as it is
    sprites.Solid("small", {200, 200, 40, 255}, 20, 20);
    // On 640 x 640 a unit is 320 pixels: this one is loaded at 288 x 288 and copied tinted and
    // turned, the small one copied at 64 x 64.
    engine::SpriteRenderer& big = Add("quarters", {}, 0, 90);
    big.color = engine::Color(1, 0.5f, 1, 1);
    big.transform().SetLocalEulerZ(90);
    engine::SpriteRenderer& small = Add("small", {0.6f, 0.6f, 0}, 1, 20);
    small.color = engine::Color(0.5f, 1, 1, 1);
    OffscreenRenderer r(640, 640, sprites.path());
    OffscreenRenderer kept(640, 640, sprites.path());  // never sees the other screen
    Draw(r);
    Draw(kept);
    ASSERT_EQ(r.renderer().copies()->size(), 2u);

    big.gameObject().SetActive(false);
    small.gameObject().SetActive(false);
    engine::SpriteRenderer& other = Add("other", {-0.5f, -0.5f, 0}, 2, 20);
    Draw(r);
    int w = 0, hgt = 0;
    EXPECT_FALSE(r.renderer().LoadedSize("quarters", w, hgt));
    EXPECT_TRUE(r.renderer().LoadedSize("small", w, hgt));  // small: kept
    EXPECT_EQ(r.renderer().copies()->size(), 0u);

    other.gameObject().SetActive(false);
    big.gameObject().SetActive(true);
    small.gameObject().SetActive(true);
    Draw(r);
    Draw(kept);
    ASSERT_TRUE(r.renderer().LoadedSize("quarters", w, hgt));
    EXPECT_EQ(w, 288);
    EXPECT_EQ(r.renderer().copies()->size(), 2u);
    EXPECT_EQ(DifferingPixels(r, kept), 0);
    // Turned a quarter: the top-right square at the top-left, its green halved.
    EXPECT_TRUE(Near(r.PixelAt(220, 220), {kQuarters[1].r, 15, kQuarters[1].b, 255}));
}

// A large image that no frame has drawn for a while (an effect that has played) is let go though
// nothing new is loaded; a smaller one is kept, and either shows as before when drawn again.
TEST_F(SpriteSceneTest, AnImageNotDrawnForAWhileIsLetGoAndShowsAsBeforeWhenItReturns) {
    sprites.Save("quarters", Quarters(400));
    sprites.Solid("small", {200, 200, 40, 255}, 100, 100);
    engine::SpriteRenderer& big = Add("quarters", {}, 0, 90);  // 288 x 288 on 640 x 640
    big.color = engine::Color(1, 0.5f, 1, 1);
    engine::SpriteRenderer& small = Add("small", {0.6f, 0.6f, 0}, 1, 20);  // 64 x 64
    OffscreenRenderer r(640, 640, sprites.path());
    OffscreenRenderer kept(640, 640, sprites.path());
    Draw(r);
    Draw(kept);
    big.gameObject().SetActive(false);
    small.gameObject().SetActive(false);
    int w = 0, hgt = 0;
    for (std::int64_t k = 0; k < engine::SdlRenderer::kForgetDraws; ++k)
        Draw(r);
    EXPECT_TRUE(r.renderer().LoadedSize("quarters", w, hgt)) << "let go too soon";
    Draw(r);
    EXPECT_FALSE(r.renderer().LoadedSize("quarters", w, hgt));
    EXPECT_TRUE(r.renderer().LoadedSize("small", w, hgt));

    big.gameObject().SetActive(true);
    small.gameObject().SetActive(true);
    Draw(r);
    Draw(kept);
    ASSERT_TRUE(r.renderer().LoadedSize("quarters", w, hgt));
    EXPECT_EQ(w, 288);
    EXPECT_EQ(DifferingPixels(r, kept), 0);
}

// A lost device (a new renderer, no texture left): every image is made again at the size it had,
// though the frame after draws it smaller, and that frame equals one never reset.
TEST_F(SpriteSceneTest, ADeviceResetMakesEachImageAgainAtTheSizeItHad) {
    sprites.Save("quarters", Quarters(400));
    engine::SpriteRenderer& s = Add("quarters", {}, 0);
    OffscreenRenderer r(200, 200, sprites.path());
    OffscreenRenderer kept(200, 200, sprites.path());
    s.transform().SetLocalScale({2, 2, 1});
    Draw(r);
    Draw(kept);
    s.transform().SetLocalScale({1, 1, 1});
    Draw(r);
    Draw(kept);
    int w = 0, hgt = 0;
    ASSERT_TRUE(r.renderer().LoadedSize("quarters", w, hgt));
    ASSERT_EQ(w, 200);
    r.ResetDevice();
    EXPECT_FALSE(r.renderer().LoadedSize("quarters", w, hgt));
    Draw(r);
    ASSERT_TRUE(r.renderer().LoadedSize("quarters", w, hgt));
    EXPECT_EQ(w, 200);
    EXPECT_EQ(DifferingPixels(r, kept), 0);
}

// The cache is an output-sized texture: a backdrop and a few images beneath what moves are
// drawn as they are, a board of many sprites beneath a dragged piece comes from the cache.
TEST_F(SpriteSceneTest, OnlyALongUnchangedPrefixIsCached) {
    sprites.Solid("back", {20, 30, 40, 255});
    sprites.Solid("tile", {200, 40, 40, 255});
    sprites.Solid("moving", {40, 40, 200, 255});
    Add("back", {}, 0, 200);
    Add("tile", {-0.5f, 0.5f, 0}, 1, 50);
    engine::SpriteRenderer& moving = Add("moving", {}, 100, 40);
    OffscreenRenderer r(200, 200, sprites.path());
    auto dragFrames = [&] {
        std::size_t fromCache = 0;
        for (int i = 0; i < 4; ++i) {
            moving.transform().SetPosition({0.1f * static_cast<float>(i), 0, 0});
            Draw(r);
            fromCache = std::max(fromCache, r.renderer().lastStats().fromCache);
        }
        return fromCache;
    };
    EXPECT_EQ(dragFrames(), 0u) << "two images beneath";
    const std::size_t many = engine::SdlRenderer::kPrefixCacheMinimum;
    for (std::size_t i = 2; i < many; ++i)
        Add("tile", {-0.8f + 0.1f * static_cast<float>(i), -0.5f, 0}, 1 + static_cast<int>(i), 10);
    EXPECT_EQ(dragFrames(), many) << "a board of sprites beneath";
}

// An image larger than the output (a backdrop scaled to cover any screen shape) shows the part
// of it that lies on the output, in place: each quarter of it where it belongs.
TEST_F(SpriteSceneTest, AnImageRunningPastTheOutputShowsItsVisiblePartInPlace) {
    const Rgba8 tl = kQuarters[0], tr = kQuarters[1], bl = kQuarters[2], br = kQuarters[3];
    sprites.Save("quarters", Quarters(20));
    // 3 x 3 units over a 2 x 2 view, its middle 20 pixels right of and 30 below the centre.
    engine::SpriteRenderer& big = Add("quarters", {0.2f, -0.3f, 0}, 0);
    big.transform().SetLocalScale({3, 3, 1});
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "through the cache" : "drawn as it is");
        OffscreenRenderer r(200, 200, sprites.path());
        if (cached) r.renderer().SetPrefixCacheMinimum(1);
        Draw(r);
        Draw(r);  // the second frame is drawn from the cache, when there is one
        EXPECT_TRUE(Near(r.PixelAt(0, 0), tl));
        EXPECT_TRUE(Near(r.PixelAt(116, 126), tl));
        EXPECT_TRUE(Near(r.PixelAt(124, 126), tr));
        EXPECT_TRUE(Near(r.PixelAt(116, 134), bl));
        EXPECT_TRUE(Near(r.PixelAt(124, 134), br));
        EXPECT_TRUE(Near(r.PixelAt(199, 199), br));
        EXPECT_TRUE(Near(r.PixelAt(199, 0), tr));
    }
}

// Images handed over while they decode never hold a frame back: until one is done, what draws
// it is left out (not drawn blank or decoded again on the spot); once done it shows.
TEST_F(SpriteSceneTest, AnImageStillDecodingIsLeftOutUntilItIsDone) {
    const Rgba8 slow{200, 40, 40, 255}, quick{40, 40, 200, 255};
    sprites.Solid("slow", slow);
    sprites.Solid("quick", quick);
    Add("slow", {-0.5f, 0, 0}, 0);
    Add("quick", {0.5f, 0, 0}, 1);
    OffscreenRenderer r(200, 200, sprites.path());
    auto batch = std::make_unique<engine::ImageBatch>(sprites.assets());
    batch->Add("slow", sprites.entry("slow"), 100);
    engine::ImageBatch& decoding = *batch;
    r.renderer().AdoptAsDecoded(std::move(batch));  // not started: nothing is done yet
    Draw(r);
    EXPECT_TRUE(Near(r.PixelAt(50, 100), {0, 0, 0, 255})) << "left out";
    EXPECT_TRUE(Near(r.PixelAt(150, 100), quick));
    int w = 0, h = 0;
    EXPECT_FALSE(r.renderer().LoadedSize("slow", w, h)) << "not decoded a second time";
    EXPECT_TRUE(r.renderer().decoding());

    decoding.Start();
    bool made = false;
    for (int i = 0; i < 1000 && r.renderer().decoding(); ++i) {
        made = r.renderer().AdoptDecoded() || made;
        if (r.renderer().decoding()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(made) << "the frame is to be drawn again";
    ASSERT_FALSE(r.renderer().decoding());
    Draw(r);
    EXPECT_TRUE(Near(r.PixelAt(50, 100), slow));
    EXPECT_TRUE(Near(r.PixelAt(150, 100), quick));
}

// Before the first frame only small images are made textures: a large one (a backdrop), even
// decoded by then, joins from the second frame, so it does not hold the first one back.
TEST_F(SpriteSceneTest, ALargeImageDoneBeforeTheFirstFrameJoinsFromTheSecond) {
    const Rgba8 backdrop{200, 40, 40, 255}, small{40, 40, 200, 255};
    sprites.Solid("backdrop", backdrop);
    sprites.Solid("small", small);
    Add("backdrop", {-0.5f, 0, 0}, 0);
    Add("small", {0.5f, 0, 0}, 1);
    OffscreenRenderer r(200, 200, sprites.path());
    auto batch = std::make_unique<engine::ImageBatch>(sprites.assets());
    batch->Add("backdrop", sprites.entry("backdrop"), engine::SdlRenderer::kLateEdge);
    batch->Add("small", sprites.entry("small"), engine::SdlRenderer::kLateEdge - 1);
    batch->Start();
    for (int i = 0; i < 1000 && !(batch->Ready("backdrop") && batch->Ready("small")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(batch->Ready("backdrop") && batch->Ready("small"));
    r.renderer().AdoptAsDecoded(std::move(batch));
    EXPECT_FALSE(r.renderer().AdoptDecoded()) << "nothing more before the first frame";
    Draw(r);
    EXPECT_TRUE(Near(r.PixelAt(50, 100), {0, 0, 0, 255})) << "left out of the first frame";
    EXPECT_TRUE(Near(r.PixelAt(150, 100), small));
    EXPECT_TRUE(r.renderer().AdoptDecoded()) << "the second frame is to be drawn";
    EXPECT_FALSE(r.renderer().decoding());
    Draw(r);
    EXPECT_TRUE(Near(r.PixelAt(50, 100), backdrop));
}

// The first frame's plan holds a large image back until the renderer has made its texture and
// drawn the first frame, then decodes it straight into that texture: it joins a later frame,
// drawn as any other image is.
TEST_F(SpriteSceneTest, APlannedLargeImageIsDecodedIntoItsTextureAndJoinsALaterFrame) {
    const Rgba8 backdrop{200, 40, 40, 255}, small{40, 40, 200, 255};
    sprites.Solid("backdrop", backdrop, 300, 300);
    sprites.Solid("small", small);
    Add("backdrop", {-0.5f, 0, 0}, 0);
    Add("small", {0.5f, 0, 0}, 1);
    OffscreenRenderer r(200, 200, sprites.path());
    engine::BuildDrawList(scene, *cam, r.width(), r.height(), list);
    auto batch = std::make_unique<engine::ImageBatch>(sprites.assets());
    engine::SdlRenderer::PlanImages(list, *batch);
    batch->HoldLarge(50 * 50);  // what "large" is on this small screen
    batch->Start();
    engine::ImageBatch& planned = *batch;
    for (int i = 0; i < 400 && !planned.Held("backdrop"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(planned.Held("backdrop")) << "held for the renderer";
    EXPECT_FALSE(planned.Held("small"));
    r.renderer().AdoptAsDecoded(std::move(batch));
    Draw(r);
    // Decoded beside the first frame it would only slow that frame down: it starts after it.
    EXPECT_TRUE(planned.Held("backdrop")) << "decoding while the first frame was drawn";
    for (int i = 0; i < 400 && r.renderer().decoding(); ++i) {
        Draw(r);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(r.renderer().decoding());
    Draw(r);
    int w = 0, h = 0;
    ASSERT_TRUE(r.renderer().LoadedSize("backdrop", w, h));
    EXPECT_EQ(w, 100) << "decoded at its drawn size";
    EXPECT_TRUE(Near(r.PixelAt(50, 100), backdrop));
    EXPECT_TRUE(Near(r.PixelAt(150, 100), small));
}

TEST(OffscreenRendererTest, SavesAPngOrSaysWhyNot) {
    SpriteFolder folder;
    OffscreenRenderer r(4, 4, folder.path());
    DrawList list;
    list.width = list.height = 4;
    list.clearColor = engine::Color(0, 1, 0, 1);
    r.Draw(list);
    const std::string file = folder.path() + "/shot.png";
    ASSERT_TRUE(r.SavePng(file));
    EXPECT_GT(fs::file_size(file), 0u);
    std::string error;
    EXPECT_FALSE(r.SavePng(folder.path() + "/no/such/folder/shot.png", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_THROW(r.PixelAt(4, 0), std::out_of_range);
}

}  // namespace
