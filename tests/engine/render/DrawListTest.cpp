// The frame's draw commands: order, geometry of sprites, cables and particles, culling, hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

// A 1000 x 1000 screen showing 10 x 10 units around the origin: 100 pixels a unit, the world
// origin at pixel (500, 500), world +y up the screen.
class DrawListTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform.SetScreenSize(1000, 1000);
        GameObject& o = scene.CreateGameObject("Main Camera");
        o.transform().SetPosition({0, 0, -10});
        cam = &o.AddComponent<Camera>([](Camera& c) { c.orthographicSize = 5; });
    }
    SpriteRenderer& AddSprite(const std::string& name, Vector3 at, int order = 0,
                              Transform* parent = nullptr) {
        GameObject& o = scene.CreateGameObject(name, parent);
        o.transform().SetLocalPosition(at);
        return o.AddComponent<SpriteRenderer>([&](SpriteRenderer& r) {
            r.sprite.name = name;
            r.sprite.pixelWidth = 100;
            r.sprite.pixelHeight = 50;
            r.sortingOrder = order;
        });
    }
    const DrawList& Build() {
        BuildDrawList(scene, *cam, 1000, 1000, list);
        return list;
    }
    std::vector<std::string> Names() {
        std::vector<std::string> out;
        for (const DrawCommand& c : Build().commands)
            out.push_back(c.texture);
        return out;
    }
    const DrawVertex& Vertex(const DrawCommand& c, int i) const {
        return list.vertices.at(c.firstVertex + static_cast<std::uint32_t>(i));
    }

    HeadlessPlatform platform;
    Scene scene{&platform};
    Camera* cam = nullptr;
    DrawList list;
};

void ExpectAt(const DrawVertex& v, float x, float y, float u, float uv) {
    EXPECT_NEAR(v.position.x, x, 1e-3f);
    EXPECT_NEAR(v.position.y, y, 1e-3f);
    EXPECT_NEAR(v.uv.x, u, 1e-6f);
    EXPECT_NEAR(v.uv.y, uv, 1e-6f);
}

TEST_F(DrawListTest, OrderIsGroupThenOwnOrderThenHierarchy) {
    GameObject& piece = scene.CreateGameObject("piece");
    piece.AddComponent<SortingGroup>([](SortingGroup& g) { g.sortingOrder = 5; });
    AddSprite("piece-cell", {}, 1, &piece.transform());
    AddSprite("piece-bg", {}, 0, &piece.transform());
    AddSprite("loose-6", {}, 6);
    AddSprite("loose-5a", {}, 5);  // {5,5} sorts after the piece's {5,0} and {5,1}
    AddSprite("loose-5b", {}, 5);  // a tie: hierarchy order
    AddSprite("back", {}, -100);
    EXPECT_EQ(Names(), (std::vector<std::string>{"back", "piece-bg", "piece-cell", "loose-5a",
                                                 "loose-5b", "loose-6"}));

    // Hidden things give no command: a disabled renderer, an inactive parent, an empty sprite,
    // full transparency; a disabled group lets its renderers sort on their own.
    piece.GetComponent<SortingGroup>()->SetEnabled(false);
    scene.Find("loose-6")->GetComponent<SpriteRenderer>()->SetEnabled(false);
    scene.Find("loose-5a")->GetComponent<SpriteRenderer>()->sprite.name.clear();
    scene.Find("loose-5b")->GetComponent<SpriteRenderer>()->color.a = 0;
    EXPECT_EQ(Names(), (std::vector<std::string>{"back", "piece-bg", "piece-cell"}));
    piece.SetActive(false);
    EXPECT_EQ(Names(), (std::vector<std::string>{"back"}));
}

TEST_F(DrawListTest, SpritesAreQuadsAtTheirPivotAngleAndScale) {
    SpriteRenderer& s = AddSprite("s", {1, 2, 0});
    s.color = Color(1, 0.5f, 0, 0.25f);
    const DrawCommand c = Build().commands.at(0);
    ASSERT_EQ(c.vertexCount, 4u);
    ASSERT_EQ(c.indexCount, 6u);
    // 1 x 0.5 units centred on (1, 2): pixels x 550..650, y 275..325 (y down).
    ExpectAt(Vertex(c, 0), 550, 275, 0, 0);
    ExpectAt(Vertex(c, 2), 650, 325, 1, 1);
    EXPECT_EQ(Vertex(c, 0).r, 255);
    EXPECT_EQ(Vertex(c, 0).g, 128);
    EXPECT_EQ(Vertex(c, 0).b, 0);
    EXPECT_EQ(Vertex(c, 0).a, 64);
    EXPECT_FLOAT_EQ(c.texturePixels, 100);

    // Pivot at the bottom-left corner, doubled, a quarter turn clockwise: the image's top-left
    // corner swings to the right of the object, its width runs down the screen.
    s.sprite.pivot = {0, 0};
    s.transform().SetLocalScale({2, 2, 1});
    s.transform().SetLocalEulerZ(-90);
    const DrawCommand t = Build().commands.at(0);
    ExpectAt(Vertex(t, 0), 700, 300, 0, 0);  // top-left: (1 + 1, 2) in the world
    ExpectAt(Vertex(t, 1), 700, 500, 1, 0);  // top-right: (2, 0)
    ExpectAt(Vertex(t, 3), 600, 300, 0, 1);  // bottom-left: the pivot, (1, 2)
    EXPECT_FLOAT_EQ(t.texturePixels, 200);
}

TEST_F(DrawListTest, TheProjectionFollowsTheCameraAndTheGivenSize) {
    AddSprite("s", {0, 0, 0});
    cam->transform().SetPosition({1, 0, -10});
    BuildDrawList(scene, *cam, 500, 1000, list);  // half as wide, same height: same scale
    const DrawCommand& c = list.commands.at(0);
    ExpectAt(Vertex(c, 0), 250 - 100 - 50, 475, 0, 0);
}

TEST_F(DrawListTest, CommandsOffTheScreenAreDropped) {
    AddSprite("in", {4.9f, 0, 0});   // half over the right edge
    AddSprite("out", {5.6f, 0, 0});  // wholly past it
    AddSprite("below", {0, -5.3f, 0});
    EXPECT_EQ(Names(), (std::vector<std::string>{"in"}));
}

TEST_F(DrawListTest, HashesChangeWithWhatShowsAndOnlyThere) {
    AddSprite("a", {-2, 0, 0});
    SpriteRenderer& b = AddSprite("b", {2, 0, 0}, 1);
    Build();
    const DrawList first = list;
    Build();
    EXPECT_EQ(list.hash, first.hash);

    b.transform().SetLocalPosition({2, 0.01f, 0});
    Build();
    EXPECT_NE(list.hash, first.hash);
    EXPECT_EQ(list.commands[0].hash, first.commands[0].hash);
    EXPECT_NE(list.commands[1].hash, first.commands[1].hash);

    b.transform().SetLocalPosition({2, 0, 0});
    b.color = Color(1, 1, 1, 0.99f);
    EXPECT_NE(Build().hash, first.hash);
    b.color = Color::white();
    EXPECT_EQ(Build().hash, first.hash);
    cam->backgroundColor = Color::gray();
    EXPECT_NE(Build().hash, first.hash);
}

// A cable's commands, all untextured: the strip in pieces, then its two caps.
struct Cable {
    std::vector<DrawCommand> pieces;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    std::uint32_t vertices = 0;
};
Cable CableOf(const DrawList& list) {
    Cable c;
    for (const DrawCommand& d : list.commands) {
        EXPECT_TRUE(d.texture.empty());
        c.pieces.push_back(d);
        c.minX = std::min(c.minX, d.minX);
        c.minY = std::min(c.minY, d.minY);
        c.maxX = std::max(c.maxX, d.maxX);
        c.maxY = std::max(c.maxY, d.maxY);
        c.vertices += d.vertexCount;
    }
    return c;
}

TEST_F(DrawListTest, ACableIsARoundCappedStripWithASoftRim) {
    GameObject& o = scene.CreateGameObject("cable");
    LineRenderer& line = o.AddComponent<LineRenderer>([](LineRenderer& l) {
        l.SetWidth(0.2f);  // 20 pixels
        l.color = Color(1, 0, 0, 1);
    });
    line.SetPositions({{-1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const Cable c = CableOf(Build());
    // Round caps reach half the width past both ends, plus the soft rim.
    EXPECT_NEAR(c.minX, 400 - 10 - 0.75f, 0.1f);
    EXPECT_NEAR(c.maxX, 600 + 10 + 0.75f, 0.5f);
    EXPECT_NEAR(c.minY, 400 - 10 - 0.75f, 0.5f);
    EXPECT_NEAR(c.maxY, 500 + 10 + 0.75f, 0.1f);
    // Every vertex is either the (all but) full colour or fully clear (the rim), and lies within
    // the rim's reach of the polyline.
    int solid = 0, clear = 0;
    for (const DrawCommand& d : c.pieces) {
        for (std::uint32_t i = 0; i < d.vertexCount; ++i) {
            const DrawVertex& v = list.vertices[d.firstVertex + i];
            EXPECT_EQ(v.r, 255);
            EXPECT_TRUE(v.a >= 254 || v.a == 0);
            (v.a != 0 ? solid : clear)++;
            const float x = v.position.x, y = v.position.y;
            const float toBottom = std::hypot(std::clamp(x, 400.f, 600.f) - x, 500 - y);
            const float toRight = std::hypot(600 - x, std::clamp(y, 400.f, 500.f) - y);
            // The mitred corner reaches out to sqrt(2) times the half width.
            EXPECT_LE(std::min(toBottom, toRight), 10.75f * 1.415f) << x << ", " << y;
        }
        // Triangles index only the command's own vertices.
        for (std::uint32_t i = 0; i < d.indexCount; ++i)
            EXPECT_LT(static_cast<std::uint32_t>(list.indices[d.firstIndex + i]), d.vertexCount);
    }
    EXPECT_GT(solid, 0);
    EXPECT_GT(clear, 0);

    // Points along a straight run change nothing: they are merged (each extra joint is a seam
    // for a software rasteriser).
    std::vector<Vector3> straight;
    for (int i = 0; i <= 100; ++i)
        straight.push_back({-1 + 0.02f * static_cast<float>(i), 0, 0});
    line.SetPositions(straight);
    const std::uint32_t many = CableOf(Build()).vertices;
    line.SetPositions({{-1, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(CableOf(Build()).vertices, many);

    line.SetPositions({{0, 0, 0}});  // a single point is a dot
    const Cable dot = CableOf(Build());
    ASSERT_EQ(dot.pieces.size(), 1u);
    EXPECT_NEAR(dot.maxX - dot.minX, 21.5f, 0.2f);
    EXPECT_NEAR(dot.maxY - dot.minY, 21.5f, 0.2f);
}

// A long curved cable comes in short pieces, each with bounds close round it (what keeps the
// cells above a moving cable's far end out of the redraw), together covering the whole strip.
TEST_F(DrawListTest, ALongCableComesInShortPiecesWithTightBounds) {
    GameObject& o = scene.CreateGameObject("cable");
    LineRenderer& line = o.AddComponent<LineRenderer>([](LineRenderer& l) {
        l.SetWidth(0.1f);  // 10 pixels
    });
    std::vector<Vector3> arc;  // a quarter circle of radius 4 units: 628 pixels long
    for (int i = 0; i <= 100; ++i) {
        const float a = 1.5707963f * static_cast<float>(i) / 100;
        arc.push_back({4 * std::cos(a) - 2, 4 * std::sin(a) - 2, 0});
    }
    line.SetPositions(arc);
    const Cable c = CableOf(Build());
    ASSERT_GE(c.pieces.size(), 6u);
    for (const DrawCommand& d : c.pieces) {
        EXPECT_LT(d.maxX - d.minX, 120.f);
        EXPECT_LT(d.maxY - d.minY, 120.f);
    }
    EXPECT_NEAR(c.maxX - c.minX, 400 + 10 + 1.5f, 1);
    EXPECT_NEAR(c.maxY - c.minY, 400 + 10 + 1.5f, 1);
}

TEST_F(DrawListTest, ParticlesAreOneQuadEachFadingWithAge) {
    GameObject& o = scene.CreateGameObject("sparks");
    ParticleSystem& ps = o.AddComponent<ParticleSystem>([](ParticleSystem& p) {
        p.burstCount = 3;
        p.startSize = 0.1f;
        p.startLifetime = 1;
        p.sprite.name = "spark";
    });
    ps.Play();
    const DrawCommand c = Build().commands.at(0);
    EXPECT_EQ(c.texture, "spark");
    EXPECT_EQ(c.vertexCount, 12u);
    EXPECT_FLOAT_EQ(c.texturePixels, 10);
    EXPECT_NEAR(Vertex(c, 2).position.x - Vertex(c, 0).position.x, 10, 1e-3f);
    EXPECT_EQ(Vertex(c, 0).a, 255);
    scene.Tick(250'000);
    scene.Tick(250'000);
    EXPECT_NEAR(Vertex(Build().commands.at(0), 0).a, 128, 1);
}

}  // namespace
