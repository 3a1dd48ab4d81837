// The direction vectors' axis and facing relations and the start-up counts.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "game/puzzle/GameConstManager.h"

namespace {

// Compares x and z and leaves y out, so the two facings of one axis match: (-1, -1, 1) and (-1, 1,
// 1) agree, while (1, -1, -1) differs from both.
bool SameAxis(engine::Vector3 a, engine::Vector3 b) {
    return a.x == b.x && a.z == b.z;
}

TEST(GameConstManagerTest, DirectionVectorsEncodeAxisAndFacing) {
    engine::Scene scene;
    auto& c = scene.CreateGameObject("Game").AddComponent<GameConstManager>();
    ASSERT_EQ(c.dirList.size(), 4u);
    EXPECT_EQ(c.dirList[0], engine::Vector3(-1, -1, 1));
    EXPECT_EQ(c.dirList[1], engine::Vector3(1, -1, -1));
    EXPECT_EQ(c.dirList[2], engine::Vector3(-1, 1, 1));
    EXPECT_EQ(c.dirList[3], engine::Vector3(1, 1, -1));
    for (int a = 0; a < 4; ++a) {
        for (int b = 0; b < 4; ++b) {
            // True when both indices lie on the same axis, whichever axis that is: 0 and 2 form
            // one pair, 1 and 3 the other. For a = 1, b = 3 both sides are false, and false ==
            // false gives true.
            bool vertical = [](int d) { return d == 0 || d == 2; }(a) == (b == 0 || b == 2);
            EXPECT_EQ(SameAxis(c.dirList[a], c.dirList[b]), vertical) << a << "," << b;
            EXPECT_EQ(c.dirList[a] == c.dirList[b], a == b) << a << "," << b;
        }
    }
}

TEST(GameConstManagerTest, InitializedComputesTheAdIntervalsAndTheGateIsAlwaysOpen) {
    engine::Scene scene;
    auto& c = scene.CreateGameObject("Game").AddComponent<GameConstManager>();
    EXPECT_EQ(GameConstManager::Instance(), &c);
    c.Initialized();
    EXPECT_EQ(c.LowProbabilityCount, 5);
    EXPECT_EQ(c.HighProbabilityCount, 1);
    EXPECT_TRUE(c.CheckProbability(false));
    EXPECT_TRUE(c.CheckProbability(true));
}

}  // namespace
