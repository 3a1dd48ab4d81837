// The small shared helpers: digit tags, probability helpers, array and dictionary helpers,
// Singleton.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"

#include "engine/platform/headless/HeadlessPlatform.h"

#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/support/ArrayExtensions.h"
#include "game/support/DictionaryExtension.h"
#include "game/support/RanndomExtensions.h"
#include "game/support/Singleton.h"
#include "game/support/Tool.h"

namespace {

TEST(ToolTest, GetTextMakesOneSpriteTagPerDigit) {
    EXPECT_EQ(Tool::digit, "<sprite={0}>");
    // Zero still has one digit, so it gives one tag and not an empty text.
    EXPECT_EQ(Tool::GetText(0), "<sprite=0>");
    EXPECT_EQ(Tool::GetText(7), "<sprite=7>");
    EXPECT_EQ(Tool::GetText(120), "<sprite=1><sprite=2><sprite=0>");
    // The largest int has ten digits and gives ten tags, in reading order.
    EXPECT_EQ(Tool::GetText(2147483647),
              "<sprite=2><sprite=1><sprite=4><sprite=7><sprite=4><sprite=8><sprite=3><sprite=6>"
              "<sprite=4><sprite=7>");
    // The shared buffer starts empty on every call.
    Tool::GetText(99);
    EXPECT_EQ(Tool::GetText(5), "<sprite=5>");
    EXPECT_THROW(Tool::GetText(-1), std::invalid_argument);
}

TEST(ToolTest, WorldToUIPointMapsTheScreenToMinusOneToOne) {
    engine::HeadlessPlatform platform;
    platform.SetScreenSize(1080, 1920);
    engine::Scene scene(&platform);
    // The scene exists but has no camera yet, and the conversion reports that by throwing instead
    // of returning some point.
    EXPECT_THROW(Tool::WorldToUIPoint({0, 0, 0}), std::logic_error);
    engine::GameObject& cam = scene.CreateGameObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.transform().SetLocalPosition({3, 4, -10});
    // An orthographic size is half the visible height, so with the camera at y = 4 the view runs
    // from -4 to 12.
    cam.AddComponent<engine::Camera>([](engine::Camera& c) { c.orthographicSize = 8; });
    const engine::Vector2 centre = Tool::WorldToUIPoint({3, 4, 0});
    EXPECT_NEAR(centre.x, 0, 1e-6f);
    EXPECT_NEAR(centre.y, 0, 1e-6f);
    // 8 * 1080 / 1920 is 4.5, so the lower left corner is (3 - 4.5, 4 - 8) = (-1.5, -4), which
    // maps to (-1, -1).
    const float halfWidth = 8.0f * 1080 / 1920;
    const engine::Vector2 corner = Tool::WorldToUIPoint({3 - halfWidth, 4 - 8, 0});
    EXPECT_NEAR(corner.x, -1, 1e-5f);
    EXPECT_NEAR(corner.y, -1, 1e-5f);
}

// The interval is 1 / p rounded to a whole number: 0.3 gives 3.33, so 3, and 0.6 gives 1.67, so 2.
// For the halves, 0.4 gives 2.5, so 2, and 1 / 5.5 gives 5.5, so 6. Zero, negative values, NaN and
// values of 1 or more all give 1.
TEST(RanndomExtensionsTest, CalculateEventTriggerInterval) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::pair<float, int>> cases = {
        {0.0f, 1},
        {1.0f, 1},
        {-0.5f, 1},
        {nan, 1},
        {2.0f, 1},
        {0.2f, 5},
        {0.8f, 1},
        {0.25f, 4},
        {0.1f, 10},
        {0.3f, 3},
        {0.6f, 2},
        // Exact halves go to the even neighbour, down or up.
        {0.4f, 2},
        {2.0f / 3.0f, 2},
        {1.0f / 4.5f, 4},
        {1.0f / 5.5f, 6},
    };
    for (const auto& [p, expected] : cases) {
        EXPECT_EQ(RanndomExtensions::CalculateEventTriggerInterval(p), expected) << p;
    }
    // One in a billion still fits an int, whose largest value is about 2.1 billion. 1e-12 would
    // need a trillion, and that throws.
    EXPECT_EQ(RanndomExtensions::CalculateEventTriggerInterval(1e-9f), 1000000000);
    EXPECT_THROW(RanndomExtensions::CalculateEventTriggerInterval(1e-12f), std::overflow_error);
}

// The first argument is the probability and the second the draw; the check passes when the draw is
// at most the probability. A draw of exactly 0 therefore passes even at probability 0.
TEST(RanndomExtensionsTest, CheckProbabilityComparesTheDrawInclusively) {
    EXPECT_TRUE(RanndomExtensions::CheckProbability(0.0f, 0.0f));
    EXPECT_FALSE(RanndomExtensions::CheckProbability(0.0f, 1e-7f));
    EXPECT_TRUE(RanndomExtensions::CheckProbability(0.5f, 0.5f));
    EXPECT_FALSE(RanndomExtensions::CheckProbability(0.5f, 0.50001f));
    EXPECT_TRUE(RanndomExtensions::CheckProbability(1.0f, 0.99999994f));  // largest draw below 1
    // Here the function makes its own draw, which stays below 1, so a probability of 1 has to pass
    // every time.
    for (int i = 0; i < 200; ++i)
        EXPECT_TRUE(RanndomExtensions::CheckProbability(1.0f));
}

TEST(RanndomExtensionsTest, GetRandomFloatStaysInRangeAndVaries) {
    std::vector<float> draws;
    for (int i = 0; i < 500; ++i) {
        const float v = RanndomExtensions::GetRandomFloat();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        draws.push_back(v);
    }
    // Each call seeds its own generator; a fixed seed would repeat the same value.
    std::sort(draws.begin(), draws.end());
    // unique drops only neighbouring equals, which is why the draws are sorted first. More than
    // 400 distinct values out of 500 leaves room for chance repeats.
    EXPECT_GT(std::unique(draws.begin(), draws.end()) - draws.begin(), 400);
}

TEST(ArrayExtensionsTest, IndexOfAndContains) {
    const std::vector<std::string> names = {"a", "b", "a"};
    // "a" stands at 0 and 2, and the first match is returned.
    EXPECT_EQ(ArrayExtensions::IndexOf(names, "a"), 0);
    EXPECT_EQ(ArrayExtensions::IndexOf(names, "b"), 1);
    EXPECT_EQ(ArrayExtensions::IndexOf(names, "z"), -1);
    EXPECT_EQ(ArrayExtensions::IndexOf(std::vector<int>{}, 0), -1);
    EXPECT_TRUE(ArrayExtensions::Contains(names, "b"));
    EXPECT_FALSE(ArrayExtensions::Contains(names, "z"));
    EXPECT_TRUE(ArrayExtensions::Contains(&names, "a"));
    const std::vector<int>* absent = nullptr;
    // A null array counts as one that contains nothing, so callers need not test the pointer
    // first.
    EXPECT_FALSE(ArrayExtensions::Contains(absent, 0));
}

template <class Map>
class DictionaryExtensionTest : public ::testing::Test {};
using MapTypes = ::testing::Types<std::map<std::string, int>, std::unordered_map<std::string, int>>;
// Runs every test of the suite once for the ordered and once for the unordered map, with TypeParam
// naming the map in use.
TYPED_TEST_SUITE(DictionaryExtensionTest, MapTypes);

TYPED_TEST(DictionaryExtensionTest, TryAddKeepsAndAddOrReplaceOverwrites) {
    TypeParam dict;
    TypeParam& same = DictionaryExtension::TryAdd(dict, "k", 1);
    // The helper returns the same dictionary and not a copy, which is what makes the nested call
    // below work.
    EXPECT_EQ(&same, &dict);
    DictionaryExtension::TryAdd(dict, "k", 2);
    EXPECT_EQ(dict.at("k"), 1);
    EXPECT_EQ(&DictionaryExtension::AddOrReplace(dict, "k", 3), &dict);
    EXPECT_EQ(dict.at("k"), 3);
    // The inner call runs first and adds "n"; the outer one then adds "m" to the same dictionary.
    DictionaryExtension::AddOrReplace(DictionaryExtension::TryAdd(dict, "n", 4), "m", 5);
    EXPECT_EQ(dict, (TypeParam{{"k", 3}, {"n", 4}, {"m", 5}}));
}

// Private constructor and destructor: only Singleton may make or delete one.
class Held {
public:
    // The running number of the construction, which tells a replacement from the first instance
    // even if both had the same address.
    int id;

private:
    friend class Singleton<Held>;
    Held() : id(++made) {}
    ~Held() { ++destroyed; }

public:
    // Both counters are static and never reset, so the exact numbers below hold for a single run
    // of the test in one process.
    static inline int made = 0;
    static inline int destroyed = 0;
};

TEST(SingletonTest, CreateReplacesInstanceIsNeverMadeOnDemandDestroyForgets) {
    EXPECT_EQ(Singleton<Held>::Instance(), nullptr);
    EXPECT_EQ(Held::made, 0);  // asking did not create one

    Singleton<Held>::Create();
    Held* first = Singleton<Held>::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->id, 1);
    EXPECT_EQ(Singleton<Held>::Instance(), first);

    // A second Create deletes the first instance, so from here on first must not be dereferenced.
    Singleton<Held>::Create();
    ASSERT_NE(Singleton<Held>::Instance(), nullptr);
    EXPECT_EQ(Singleton<Held>::Instance()->id, 2);
    EXPECT_EQ(Held::destroyed, 1);

    Singleton<Held>::Destroy();
    EXPECT_EQ(Singleton<Held>::Instance(), nullptr);
    EXPECT_EQ(Held::destroyed, 2);
    // Two made and two destroyed: neither the replacement nor Destroy left an instance behind.
    EXPECT_EQ(Held::made, 2);
}

}  // namespace
