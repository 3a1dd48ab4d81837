// A seeded random player over the shipped levels: presses, drags, taps, hints, pauses,
// restarts and level switches, many of them aimed at the 200 ms steps of the board's
// sequences. After every frame the grid and the pieces must agree, a win must belong to the
// level whose pieces are all placed, input must not stay locked, and nothing may log an error.
// PLUGBOARD_SOAK_FRAMES sets the length (default 5000), PLUGBOARD_SOAK_SEED the seed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/support/EventManager.h"
#include "tests/support/TouchDriver.h"

namespace {

using testsupport::GameHarness;
using testsupport::TouchDriver;

// An unset or empty variable gives the fallback. Text that does not start with a number gives 0,
// not the fallback, because strtol returns 0 for it.
long EnvOr(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

// Both sides are in microseconds and the division drops the remainder: a 200 ms step at 16000 us a
// frame would be 200000 / 16000 = 12 frames.
constexpr int kStepFrames =
    GameConstManager::SequenceStepMillis * 1000 / static_cast<int>(testsupport::kFrameMicros);

// Drives one game from one random generator. Act feeds input, a frame runs, and Check compares the
// board with the rules; broken rules collect in faults_ instead of stopping at the first, and the
// test reads them with the counters after Run.
class Soak {
public:
    explicit Soak(std::uint32_t seed) : rng_(seed), touch_(h_) {}

    void Run(long frames) {
        // The sink goes in before Start so that errors logged while starting count too. The
        // previous sink is kept and put back at the end, because this one captures the Soak
        // object.
        oldSink_ = engine::SetLogSink([this](engine::LogSeverity s, std::string_view text) {
            if (s == engine::LogSeverity::Error) Fault("error logged: " + std::string(text));
        });
        h_.Start();
        EventManager::Add_Listener(GameConstManager::gameWin, Listener::Of(this, &Soak::OnWin));
        levels_ = h_.board().BuildableLevelCount();
        StartLevel(static_cast<int>(rng_() % static_cast<unsigned>(levels_)));
        // A broken board tends to fail again on each frame, so the run ends once 20 faults are
        // held. One frame can add several, so the final number may be a little higher.
        for (frame_ = 0; frame_ < frames && faults_.size() < 20; ++frame_) {
            Act();
            h_.Frames(1);
            Check();
        }
        EventManager::To_Remove_All_Events();
        engine::SetLogSink(std::move(oldSink_));
    }

    std::vector<std::string> faults_;
    int wins = 0, leaves = 0, aimedLeaves = 0, hints = 0, placements = 0;
    std::size_t maxObjects = 0;

private:
    bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
    // Gives 0 to n - 1; n must be above zero, as it is the divisor.
    int Below(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
    void Fault(const std::string& what) {
        std::ostringstream s;
        s << "frame " << frame_ << " (level " << h_.game().now_Level_Index << "): " << what;
        faults_.push_back(s.str());
    }
    BoardManager& board() { return h_.board(); }
    GameManager& game() { return h_.game(); }

    // A leave aimed a frame either side of one of the next few 200 ms steps.
    void AimLeave(int steps) {
        if (!Chance(0.35)) return;
        // With 12 frames a step, frame 100, 3 steps drawn and an offset of -1, the leave falls on
        // 100 + 36 - 1 = 135. Act fires only on an equal frame number, so a result before the
        // present frame is passed over.
        leaveAt_ = frame_ + kStepFrames * Below(steps + 1) + Below(3) - 1;
        aimed_ = true;
    }
    void StartLevel(int index) {
        // The index is set before the retry, which takes no argument of its own. The piece count
        // then serves as the number of steps to aim at.
        game().now_Level_Index = index;
        game().To_Retry_Level();
        if (Level* level = board().LevelInPlay())
            AimLeave(static_cast<int>(level->answerBlocks.size()));
    }
    void Leave() {
        ++leaves;
        if (aimed_) ++aimedLeaves;
        // The old aim is cleared before the switch, because the branches below may set a new one
        // that a later clear would wipe out.
        aimed_ = false;
        leaveAt_ = -1;
        switch (Below(4)) {
            case 0:
                game().Now_Game_Restart();
                break;
            case 1:
                // On the last level there is no next one, so this case falls through and starts a
                // random level instead.
                if (game().now_Level_Index + 1 < levels_) {
                    game().To_Next_Level();
                    break;
                }
                [[fallthrough]];
            case 2:
                StartLevel(Below(levels_));
                return;
            default:
                game().Now_To_Home();
                // Home lasts 0 to 29 frames before Act starts another level; with 0 drawn, the
                // start comes at the next test of homeUntil_.
                homeUntil_ = frame_ + Below(30);
                return;
        }
        // Only a restart or a step to the next level gets here; StartLevel sets its own aim, so
        // the other branches return.
        if (Level* level = board().LevelInPlay())
            AimLeave(static_cast<int>(level->answerBlocks.size()));
    }

    // The piece to move next: mostly the first one of the solution not yet in its place.
    std::size_t NextPiece(const Level& level) {
        if (Chance(0.25))
            return static_cast<std::size_t>(Below(static_cast<int>(level.answerBlocks.size())));
        // Counts how far the placed list follows the solution order. With the solution A, B, C and
        // A, C placed, k stops at 1 and B is next.
        std::size_t k = 0;
        while (k < board().inputBlocks.size() && k < level.answerBlocks.size() &&
               board().inputBlocks[k] == level.answerBlocks[k])
            ++k;
        // With all pieces placed k equals the size, so it is held to the last index. The level
        // must have at least one piece, or size() - 1 would wrap.
        return std::min(k, level.answerBlocks.size() - 1);
    }

    // One input event or game action a frame, as the runner and the screens would give.
    void Act() {
        if (frame_ == leaveAt_) Leave();
        if (homeUntil_ >= 0 && frame_ >= homeUntil_) {
            homeUntil_ = -1;
            StartLevel(Below(levels_));
        }
        // A gesture under way plays one step a frame and holds back new touches, hints and pauses.
        // Leaves and the return from home are handled above it and do not clear the plan, so a
        // finger can lift after the level has changed.
        if (!plan_.empty()) {
            const Step s = plan_.front();
            plan_.erase(plan_.begin());
            if (s.kind == Step::Move) h_.platform.Input().TouchMove(0, s.at);
            if (s.kind == Step::Up) h_.platform.Input().TouchUp(0, s.at);
            return;
        }
        Level* level = board().LevelInPlay();
        // At 5 percent a frame the finished level stays up for about 20 frames on average, with
        // other input still possible meanwhile.
        if (game().Is_Game_Over && Chance(0.05)) {
            Leave();
            return;
        }
        if (Chance(0.005)) Leave();
        if (Chance(0.004)) {
            // Pause and resume arrive within the same frame, with no frame run between them.
            h_.scene->BroadcastApplicationPause(true);
            h_.scene->BroadcastApplicationPause(false);
        }
        if (level == nullptr) return;
        if (Chance(0.004)) {
            if (board().GetHint()) {
                ++hints;
                AimLeave(static_cast<int>(level->answerBlocks.size()) + 1);
            }
            return;
        }
        if (!Chance(0.3)) return;
        Block& piece = *level->answerBlocks[NextPiece(*level)];
        const engine::Vector2 from = touch_.ScreenOf(piece.transform().position());
        h_.platform.Input().TouchDown(0, from);
        // Finds the piece's slot in answerBlocks, since the solution's angles and positions are
        // stored under the same index.
        const std::size_t k = static_cast<std::size_t>(std::find(level->answerBlocks.begin(),
                                                                 level->answerBlocks.end(),
                                                                 board().scene().HandleOf(piece)) -
                                                       level->answerBlocks.begin());
        const float angle = engine::Transform::NormaliseAngle(level->answerDirection[k]);
        engine::Vector2 to;
        // A piece at the wrong angle is always tapped. One at the right angle is tapped 15 percent
        // of the time, dragged to its place 68 percent (0.85 * 0.8), and dropped at a random point
        // for the other 17.
        if (piece.transform().localEulerZ() != angle || Chance(0.15)) {
            to = from;  // a tap: it turns the piece in the tray
        } else if (Chance(0.8)) {
            to = touch_.ScreenOf(touch_.WorldOfLevelPoint(level->answerPosition[k]));
        } else {
            to = {static_cast<float>(Below(1080)), static_cast<float>(Below(1920))};
        }
        // A tap has no moves, only the release on the next frame. A drag of 4 moves puts t at
        // 0.25, 0.5, 0.75 and 1, so the last move is already at the target when the release
        // follows.
        const int moves = to.x == from.x && to.y == from.y ? 0 : 1 + Below(4);
        for (int i = 1; i <= moves; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(moves);
            plan_.push_back(
                {Step::Move, {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t}});
        }
        plan_.push_back({Step::Up, to});
        placedBefore_ = board().inputBlocks.size();
    }

    void OnWin(const EventArgs&) {
        ++wins;
        const int index = game().now_Level_Index;
        const Level* level = board().LevelInPlay();
        // Checked while the win event is being delivered, when the board must still hold the level
        // that was won and all of its pieces.
        if (level == nullptr || level->levelIndex != index) {
            Fault("a win for a level not in play");
        } else if (board().inputBlocks.size() != level->answerBlocks.size()) {
            Fault("won with " + std::to_string(board().inputBlocks.size()) + " of " +
                  std::to_string(level->answerBlocks.size()) + " pieces placed");
        }
        won_.insert(index);
    }

    void Check() {
        maxObjects = std::max(maxObjects, h_.scene->objectCount());
        // One level with its pieces, cells and effects is a few hundred objects; more means
        // torn-down levels are kept.
        if (h_.scene->objectCount() > 2000) Fault("the scene keeps growing");
        const std::size_t placed = board().inputBlocks.size();
        // A count above the remembered one is a new placement. Reaching the full number of pieces
        // sets up a leave during the check that follows.
        if (placed > placedBefore_) {
            ++placements;
            placedBefore_ = placed;
            Level* level = board().LevelInPlay();
            if (level != nullptr && placed == level->answerBlocks.size())
                AimLeave(static_cast<int>(placed));  // the completion check has begun
        }
        // Follows the count down when pieces come off or a level is torn down. Going from 3 to 0
        // resets the mark to 0, so the next piece placed is counted again.
        placedBefore_ = std::min(placedBefore_, placed);
        for (int i = 0; i < levels_; ++i) {
            const LevelData* record = h_.saved().GetLevelData(i);
            // won_ is filled only by OnWin, so a saved win that no event announced is a fault.
            if (record != nullptr && record->unlock && won_.count(i) == 0)
                Fault("level " + std::to_string(i) + " recorded won without a win");
        }
        Level* level = board().LevelInPlay();
        if (level == nullptr) {
            if (game().Is_Game_Paused) Fault("paused with no level in play");
            return;
        }
        // With no sequence running, the two flags must match: paused during play means locked
        // input, and a finished level must stay paused.
        if (!board().IsSequenceRunning() && game().Is_Game_Paused != game().Is_Game_Over)
            Fault("input locked with no sequence running");
        CheckGrid(*level);
    }

    // Every placed cell sits in exactly one square's stack, at its recorded square, with both
    // links agreeing; no cell of a piece in the tray is on the board.
    void CheckGrid(const Level& level) {
        std::set<const Block*> placed;
        std::size_t placedCells = 0;
        for (auto& h : board().inputBlocks) {
            const Block* b = h.get();
            // Returns at once, because the checks below read through these pieces.
            if (b == nullptr || b->pendingDestroy()) {
                Fault("a placed piece is gone");
                return;
            }
            if (!placed.insert(b).second) Fault("a piece is placed twice");
            placedCells += b->blockTiles.size();
        }
        for (auto& h : level.answerBlocks) {
            const Block& b = *h;
            for (auto& t : b.blockTiles) {
                if (t->isOnBoard != (placed.count(&b) == 1)) {
                    Fault("a cell's board flag disagrees with the placed list");
                    return;
                }
            }
        }
        std::size_t stacked = 0;
        for (int x = 0; x < GameConstManager::BoardSizeNum; ++x) {
            for (int y = 0; y < GameConstManager::BoardSizeNum; ++y) {
                // The array holds the top cell of each square. An empty square still has its base
                // cell, so null is a fault even with nothing placed.
                const BlockTile* t = board().boardBlockArray[x][y].get();
                if (t == nullptr || t->pendingDestroy()) {
                    Fault("square " + std::to_string(x) + "," + std::to_string(y) + " has no cell");
                    return;
                }
                if (t->up_BlockTile.alive()) Fault("the top cell has a cell above it");
                // Walks down from the top through cells of placed pieces and stops at the first
                // cell that belongs to none. Two pieces overlapping on a square add 2 to stacked.
                while (t->belongBlock.alive() && placed.count(t->belongBlock.get()) == 1) {
                    if (t->onBoardPos != engine::Vector2Int{x, y})
                        Fault("a cell is stacked on another square");
                    const BlockTile* down = t->down_BlockTile.get();
                    if (down == nullptr || down->up_BlockTile.get() != t) {
                        Fault("a stack's links disagree");
                        return;
                    }
                    ++stacked;
                    t = down;
                }
                if (t->pendingDestroy()) Fault("a stack stands on a cell of a level that is gone");
            }
        }
        // Pieces of 3 and 4 cells must give 7 stacked cells. A lower sum means a placed cell is
        // not reachable from the top of a square.
        if (stacked != placedCells)
            Fault(std::to_string(placedCells) + " placed cells but " + std::to_string(stacked) +
                  " in the grid");
    }

    struct Step {
        enum Kind { Move, Up } kind;
        engine::Vector2 at;
    };

    std::mt19937 rng_;
    // Declared before touch_, which is built from it; members are constructed in the order of
    // declaration.
    GameHarness h_{PLUGBOARD_ASSETS_DIR};
    TouchDriver touch_;
    engine::LogSink oldSink_;
    // Frame numbers start at 0, so -1 means that no leave or return from home is due.
    long frame_ = 0, leaveAt_ = -1, homeUntil_ = -1;
    bool aimed_ = false;
    int levels_ = 0;
    std::vector<Step> plan_;
    std::size_t placedBefore_ = 0;
    std::set<int> won_;
};

TEST(SoakTest, RandomTouchesAndLeavesNeverBreakTheBoardOrRecordTheWrongWin) {
    const long frames = EnvOr("PLUGBOARD_SOAK_FRAMES", 5000);
    const auto seed = static_cast<std::uint32_t>(EnvOr("PLUGBOARD_SOAK_SEED", 20261224));
    Soak soak(seed);
    soak.Run(frames);
    RecordProperty("wins", soak.wins);
    RecordProperty("leaves", soak.leaves);
    std::cout << frames << " frames, seed " << seed << ": " << soak.wins << " wins, "
              << soak.placements << " placements, " << soak.hints << " hints, " << soak.leaves
              << " leaves (" << soak.aimedLeaves << " aimed at a step), " << soak.faults_.size()
              << " broken invariants, at most " << soak.maxObjects << " scene objects\n";
    // Comparing with an empty list, not just its size, makes a failure print the text of the
    // faults.
    EXPECT_EQ(soak.faults_, std::vector<std::string>{});
    EXPECT_GT(soak.wins, 0) << "the player must reach the ends of levels for the soak to mean much";
}

}  // namespace
