// Ray casts against box colliders: nearest hit, reach, what is ignored, turned boxes, ties.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/render/BoxCollider.h"
#include "engine/render/Physics.h"
#include "engine/render/SpriteRenderer.h"

using namespace engine;

namespace {

class PhysicsTest : public ::testing::Test {
protected:
    BoxCollider& Box(const std::string& name, Vector3 position, Vector3 size = {1, 1, 0.2f}) {
        GameObject& o = scene.CreateGameObject(name);
        o.transform().SetPosition(position);
        return o.AddComponent<BoxCollider>([&](BoxCollider& b) { b.size = size; });
    }
    // Casts from in front of the scene, as the camera's picking ray does.
    BoxCollider* Cast(float x, float y, float maxDistance = 15) {
        hit = {};
        return Physics::Raycast({{x, y, -10}, {0, 0, 1}}, maxDistance, hit) ? hit.collider
                                                                            : nullptr;
    }
    Scene scene;
    RaycastHit hit;
};

TEST_F(PhysicsTest, HitsTheNearestBoxAndReportsWhere) {
    BoxCollider& back = Box("back", {0, 0, -1});
    BoxCollider& front = Box("front", {0.4f, 0, -2});
    EXPECT_EQ(Cast(0.2f, 0.3f), &front);
    EXPECT_EQ(hit.transform, &front.transform());
    EXPECT_NEAR(hit.distance, 7.9f, 1e-4f);  // front face at z = -2.1
    EXPECT_NEAR(hit.point.z, -2.1f, 1e-4f);
    EXPECT_NEAR(hit.point.x, 0.2f, 1e-6f);
    EXPECT_EQ(Cast(-0.3f, 0), &back);  // outside the front box
    EXPECT_EQ(Cast(2, 0), nullptr);
}

TEST_F(PhysicsTest, StopsAtTheMaximumDistance) {
    Box("b", {0, 0, -1});  // front face 8.9 from the origin
    EXPECT_EQ(Cast(0, 0, 8.8f), nullptr);
    EXPECT_NE(Cast(0, 0, 8.95f), nullptr);
    // A ray starting inside a box does not hit it.
    EXPECT_FALSE(Physics::Raycast({{0, 0, -1}, {0, 0, 1}}, 15, hit));
}

TEST_F(PhysicsTest, IgnoresDisabledInactiveAndDestroyedColliders) {
    BoxCollider& disabled = Box("disabled", {0, 0, -3});
    BoxCollider& inactive = Box("inactive", {0, 0, -2.5f});
    BoxCollider& doomed = Box("doomed", {0, 0, -2});
    BoxCollider& last = Box("last", {0, 0, -1});
    disabled.SetEnabled(false);
    inactive.gameObject().SetActive(false);
    scene.Destroy(doomed.gameObject());
    EXPECT_EQ(Cast(0, 0), &last);
    scene.Tick(16'000);
    EXPECT_EQ(Cast(0, 0), &last);
    disabled.SetEnabled(true);
    EXPECT_EQ(Cast(0, 0), &disabled);
}

TEST_F(PhysicsTest, BoxFollowsScaleQuarterTurnsAndCentre) {
    GameObject& parent = scene.CreateGameObject("parent");
    parent.transform().SetLocalScale({2, 2, 1});
    GameObject& piece = scene.CreateGameObject("piece", &parent.transform());
    piece.transform().SetLocalPosition({0, 0, -1});
    BoxCollider& box = piece.AddComponent<BoxCollider>([](BoxCollider& b) {
        b.size = {2, 1, 0.2f};
        b.center = {0.5f, 0, 0};
    });
    // World box: centre (1, 0), 4 wide and 2 high.
    EXPECT_EQ(Cast(2.9f, 0), &box);
    EXPECT_EQ(Cast(-0.9f, 0), &box);
    EXPECT_EQ(Cast(1, 1.1f), nullptr);
    // After a quarter turn: centre (0, 1), 2 wide and 4 high.
    piece.transform().Rotate(90);
    EXPECT_EQ(Cast(0, 2.9f), &box);
    EXPECT_EQ(Cast(2.9f, 0), nullptr);
    EXPECT_EQ(Cast(1.1f, 1), nullptr);
}

TEST_F(PhysicsTest, TiesGoToWhatIsDrawnOnTopOrToTheGivenRule) {
    // Two overlapping pieces at the same depth, each drawn by a sprite under a sorting group.
    auto piece = [&](const std::string& name, int groupOrder) -> BoxCollider& {
        BoxCollider& box = Box(name, {0, 0, -1});
        GameObject& group = scene.CreateGameObject(name + "Show", &box.transform());
        group.AddComponent<SortingGroup>([&](SortingGroup& g) { g.sortingOrder = groupOrder; });
        GameObject& sprite = scene.CreateGameObject(name + "Sprite", &group.transform());
        sprite.AddComponent<SpriteRenderer>();
        return box;
    };
    BoxCollider& low = piece("low", 66);
    BoxCollider& high = piece("high", 67);
    BoxCollider& bare = Box("bare", {0, 0, -1});  // nothing drawn
    EXPECT_EQ(Cast(0, 0), &high);
    low.gameObject().GetComponentInChildren<SortingGroup>()->sortingOrder = 68;
    EXPECT_EQ(Cast(0, 0), &low);

    hit = {};
    auto preferBare = [&](const BoxCollider& a, const BoxCollider&) { return &a == &bare; };
    ASSERT_TRUE(Physics::Raycast({{0, 0, -10}, {0, 0, 1}}, 15, hit, preferBare));
    EXPECT_EQ(hit.collider, &bare);
}

}  // namespace
