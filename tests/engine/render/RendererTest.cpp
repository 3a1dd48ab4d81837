// Draw keys from sorting groups, and line points in local or world space.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

TEST(DrawKeyTest, NearestLiveGroupDecidesThenTheRenderersOwnOrder) {
    Scene scene;
    GameObject& piece = scene.CreateGameObject("piece");
    SortingGroup& outer =
        piece.AddComponent<SortingGroup>([](SortingGroup& g) { g.sortingOrder = 66; });
    GameObject& cell = scene.CreateGameObject("cell", &piece.transform());
    SpriteRenderer& sprite =
        cell.AddComponent<SpriteRenderer>([](SpriteRenderer& r) { r.sortingOrder = 3; });
    EXPECT_EQ(sprite.drawKey(), (DrawKey{66, 3}));

    SortingGroup& inner =
        cell.AddComponent<SortingGroup>([](SortingGroup& g) { g.sortingOrder = 10; });
    EXPECT_EQ(sprite.drawKey(), (DrawKey{10, 3}));  // on its own object counts, and is nearest
    inner.SetEnabled(false);
    EXPECT_EQ(sprite.drawKey(), (DrawKey{66, 3}));

    scene.Destroy(outer);
    EXPECT_EQ(sprite.drawKey(), (DrawKey{3, 3}));  // no group: a group of its own

    // Group order outranks any own order.
    EXPECT_LT((DrawKey{6, 100}), (DrawKey{7, -100}));
}

TEST(LineRendererTest, PointsInLocalSpaceFollowTheTransform) {
    Scene scene;
    GameObject& o = scene.CreateGameObject("cable");
    o.transform().SetPosition({1, 1, -1});
    o.transform().SetLocalScale({2, 2, 1});
    LineRenderer& line = o.AddComponent<LineRenderer>();
    line.SetPositionCount(2);
    line.SetPosition(1, {1, 0, 0});
    EXPECT_THROW(line.SetPosition(2, {}), std::out_of_range);
    EXPECT_THROW((void)line.GetPosition(-1), std::out_of_range);

    EXPECT_EQ(line.WorldPositions(), line.positions());  // world space by default
    line.useWorldSpace = false;
    EXPECT_EQ(line.WorldPositions(), (std::vector<Vector3>{{1, 1, -1}, {3, 1, -1}}));
}

}  // namespace
