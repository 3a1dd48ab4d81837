// Endless and daily levels: dates, the seeds and steps they give, levels made the same from the
// same seed, and the bytes of a hundred levels (the same figure on every platform).
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/levelgen/Endless.h"
#include "scene/AssetFiles.h"

namespace {

using generator::CivilDate;

TEST(EndlessHashTest, IsFnv1a) {
    EXPECT_EQ(generator::HashText(""), 0xCBF29CE484222325ull);
    EXPECT_EQ(generator::HashText("a"), 0xAF63DC4C8601EC8Cull);
}

const generator::Templates& Shapes() {
    static const generator::Templates t =
        scene::PieceShapes(scene::LoadPieceTemplates(PLUGBOARD_ASSETS_DIR));
    return t;
}

TEST(EndlessDateTest, ReadsRealDatesOnlyAndCountsDaysAndWeekdays) {
    struct Case {
        const char* text;
        bool valid;
        int days, weekday;  // since 1970-01-01; 0 Monday
    };
    const Case cases[] = {
        {"2027-01-01", true, 20819, 4},                                  // a Friday
        {"2000-03-01", true, 11017, 2}, {"2028-02-29", true, 21243, 1},  // a leap day
        {"2100-12-31", true, 47846, 4}, {"2027-02-29", false, 0, 0},
        {"2100-02-29", false, 0, 0},  // not a leap year
        {"2027-13-01", false, 0, 0},    {"2027-00-10", false, 0, 0},
        {"2027-1-01", false, 0, 0},     {"1999-12-31", false, 0, 0},
        {"2027-01-0x", false, 0, 0},    {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto d = generator::ParseDate(c.text);
        ASSERT_EQ(d.has_value(), c.valid);
        if (!d) continue;
        EXPECT_EQ(generator::DateText(*d), c.text);
        EXPECT_EQ(generator::DaysFromCivil(*d), c.days);
        EXPECT_EQ(generator::Weekday(*d), c.weekday);
    }
}

TEST(EndlessDateTest, TheDailyStepFollowsTheWeekAndEachDayHasItsOwnSeed) {
    const CivilDate monday{2027, 1, 4}, sunday{2027, 1, 10}, nextMonday{2027, 1, 11};
    EXPECT_LT(generator::DailyStep(monday), generator::DailyStep(sunday));
    EXPECT_EQ(generator::DailyStep(monday), generator::DailyStep(nextMonday));
    EXPECT_NE(generator::DailySeed(monday), generator::DailySeed(nextMonday));
    EXPECT_EQ(generator::DailySeed(monday), generator::DailySeed(CivilDate{2027, 1, 4}));
    EXPECT_EQ(generator::SeedText(0x00A1B2C3u), "00A1B2C3");
}

TEST(EndlessRecipeTest, AsksForMoreWithTheStepAndStopsAtTheTop) {
    const generator::Recipe first = generator::EndlessRecipe(1);
    const generator::Recipe late = generator::EndlessRecipe(400);
    EXPECT_LE(first.pieces, late.pieces);
    EXPECT_LT(first.stackPercent, late.stackPercent);
    EXPECT_LT(first.multiPlug, late.multiPlug);
    EXPECT_LT(first.minNodes, late.minNodes);
    EXPECT_GT(first.maxSolutions, late.maxSolutions);
    EXPECT_EQ(generator::EndlessRecipe(900).minNodes, generator::EndlessRecipe(500).minNodes);
    EXPECT_EQ(generator::EndlessRecipe(0).minNodes, first.minNodes);
}

// Proven: the level's own solution plays through piece by piece in tray order (what the hint
// does), and the solver, searching every order, finds it solvable.
TEST(EndlessLevelTest, AStepAndSeedGiveOneProvenLevelEveryTime) {
    for (int step : {1, 60, 250, 500}) {
        SCOPED_TRACE("step " + std::to_string(step));
        const std::uint32_t seed = generator::EndlessSeed(step);
        const generator::Level a = generator::MakeLevel(step, seed, Shapes(), 7);
        const generator::Level b = generator::MakeLevel(step, seed, Shapes(), 7);
        EXPECT_EQ(generator::LevelText(a), generator::LevelText(b));
        EXPECT_EQ(generator::TableText({a}), generator::TableText({b}));
        EXPECT_EQ(a.seed, seed);
        EXPECT_EQ(a.id, 7);
        EXPECT_TRUE(solver::PlaysThrough(a.puzzle, a.solution));
        EXPECT_EQ(a.solution.size(), a.puzzle.pieces.size());
        EXPECT_TRUE(solver::Solve(a.puzzle).solvable);
        EXPECT_NE(generator::LevelText(generator::MakeLevel(step, seed + 1, Shapes(), 7)),
                  generator::LevelText(a));
    }
}

// FNV-1a over the level table and the level files of endless steps 1 to 100, each from its own
// step's seed. The arm64 suite under qemu and the browser test check the same figure.
TEST(EndlessLevelTest, AHundredStepsGiveTheSameBytesOnEveryPlatform) {
    constexpr std::uint64_t kHundredStepsHash = 0xB0B533AB713589D0ull;
    EXPECT_EQ(generator::EndlessSetHash(Shapes(), 100), kHundredStepsHash);
}

}  // namespace
