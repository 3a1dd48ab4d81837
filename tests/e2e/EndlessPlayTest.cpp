// Endless levels played through the runner on the shipped game at 1080 x 1920: levels of many
// seeds across steps 1 to 500, each started, checked for the tray's rules, won by a hint paid
// with a rewarded video, and rated by the solver; the difficulty figures by step range are
// printed. PLUGBOARD_ENDLESS_SEEDS=1000 plays a thousand (the default is a quicker sample).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "game/flow/GameManager.h"
#include "game/puzzle/GameConstManager.h"
#include "game/puzzle/GameScaler.h"
#include "tests/app/RunnerFixture.h"

namespace {

using nlohmann::json;

struct Box {
    float x, y, w, h;
    bool Overlaps(const Box& o) const {
        return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
    }
};

// A tray piece's square in script pixels: it turns about its centre at the tray's scale, so it
// may take its longest side either way round.
Box TrayBox(const json& dump, const json& piece) {
    const float half = dump["camera"]["halfHeight"], h = dump["screen"]["height"];
    const float unit = h / 2 / half;
    const float side = std::max(piece["size"][0].get<float>(), piece["size"][1].get<float>()) *
                       GameScaler::SCALED_BLOCK_SCALE * unit;
    const float cx = piece["screen"][0], cy = piece["screen"][1];
    return {cx - side / 2, cy - side / 2, side, side};
}

struct Figures {
    int levels = 0;
    double pieces = 0, nodes = 0, turns = 0, layouts = 0, walls = 0;
};

class EndlessPlayTest : public testsupport::RunnerFixture {
protected:
    void SetUp() override {
        runner::SessionOptions o;
        o.assetsDir = PLUGBOARD_ASSETS_DIR;
        o.stepMs = 20;  // every delay of the game is still a whole number of frames
        o.ads.name = "instant";
        o.ads.mode = engine::StandInAdSettings::Mode::Instant;
        Open(o);
    }
};

TEST_F(EndlessPlayTest, LevelsOfManySeedsAreProvenKeepTheTrayRulesAndAreWonByAPaidHint) {
    const char* env = std::getenv("PLUGBOARD_ENDLESS_SEEDS");
    const int seeds = env != nullptr ? std::max(1, std::atoi(env)) : 40;
    constexpr int kRange = 50;
    std::map<int, Figures> byRange;
    for (int i = 0; i < seeds; ++i) {
        const int step = 1 + i * 500 / seeds;
        const std::uint32_t seed = 0x9E3779B9u * static_cast<std::uint32_t>(i + 1);
        SCOPED_TRACE("step " + std::to_string(step) + " seed " + std::to_string(seed));
        std::ostringstream script;
        script << "start-endless " << step << ' ' << seed << "\nwait 1600\ndump\n"
               << "click HintBtn\nwait 2000\ndump\n";
        const std::vector<json> dumps = Play(script.str());
        ASSERT_EQ(dumps.size(), 2u);
        const json& tray = dumps[0];
        const json& won = dumps[1];

        // The tray's rules: no piece, turned either way, reaches another, the board or a
        // control of the game screen.
        const auto [bx0, by0] = ScriptPixelsOf(tray, -3.5f, 3.5f);
        const auto [bx1, by1] = ScriptPixelsOf(tray, 3.5f, -3.5f);
        const Box board{bx0, by0, bx1 - bx0, by1 - by0};
        std::vector<Box> boxes;
        for (const json& p : tray["pieces"]) {
            ASSERT_FALSE(p["onBoard"].get<bool>());
            boxes.push_back(TrayBox(tray, p));
        }
        for (std::size_t k = 0; k < boxes.size(); ++k) {
            EXPECT_FALSE(boxes[k].Overlaps(board)) << "piece " << k << " reaches the board";
            EXPECT_GE(boxes[k].x, 0) << "piece " << k;
            EXPECT_LE(boxes[k].x + boxes[k].w, 1080) << "piece " << k;
            for (std::size_t j = k + 1; j < boxes.size(); ++j)
                EXPECT_FALSE(boxes[k].Overlaps(boxes[j])) << "pieces " << k << " and " << j;
            for (const json& c : tray["screens"]["controls"]) {
                const Box control{c["box"][0].get<float>(), c["box"][1].get<float>(),
                                  c["box"][2].get<float>(), c["box"][3].get<float>()};
                EXPECT_FALSE(boxes[k].Overlaps(control)) << "piece " << k << " under " << c["name"];
            }
        }

        // Won by its hint, after a rewarded video: every piece on the board in tray order.
        EXPECT_EQ(won["ads"]["rewards"], i + 1);
        EXPECT_TRUE(won["Is_Game_Over"].get<bool>());
        const json& events = won["events"];
        EXPECT_EQ(std::count(events.begin(), events.end(), GameConstManager::gameWin), 1);
        ASSERT_EQ(won["inputBlocks"].size(), won["pieces"].size());
        for (std::size_t k = 0; k < won["inputBlocks"].size(); ++k)
            EXPECT_EQ(won["inputBlocks"][k], k);

        // Proven by the solver before it was shown; what it cost, for the figures by step.
        const MadeLevel* made = GameManager::Instance()->madeLevel();
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->step, step);
        EXPECT_EQ(made->level.seed, seed);
        const generator::Rating& r = made->level.rating;
        EXPECT_GT(r.solutions, 0);
        EXPECT_GE(r.fewestTurns, 0);
        Figures& f = byRange[(step - 1) / kRange];
        ++f.levels;
        f.pieces += static_cast<double>(made->level.puzzle.pieces.size());
        f.nodes += static_cast<double>(r.nodes);
        f.turns += r.fewestTurns;
        f.layouts += r.layouts;
        for (const solver::FixedCell& c : made->level.puzzle.fixed)
            f.walls += c.cell.type == solver::kWall ? 1 : 0;
    }

    std::printf("| steps | levels | pieces | walls | fewest turns | layouts | search nodes |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    double firstNodes = 0, lastNodes = 0;
    for (const auto& [range, f] : byRange) {
        const double n = f.levels;
        std::printf("| %d-%d | %d | %.2f | %.2f | %.2f | %.1f | %.0f |\n", range * kRange + 1,
                    (range + 1) * kRange, f.levels, f.pieces / n, f.walls / n, f.turns / n,
                    f.layouts / n, f.nodes / n);
        if (range == byRange.begin()->first) firstNodes = f.nodes / n;
        lastNodes = f.nodes / n;
    }
    // The search grows harder with the step: the last range's levels against the first's.
    EXPECT_GT(lastNodes, firstNodes);
}

}  // namespace
