// Leaving a level at any frame of its timed sequences: the sequences end with it, the next
// level plays by touch, and only a level whose pieces are all placed is recorded as won.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/support/EventManager.h"
#include "tests/support/TouchDriver.h"

namespace {

using testsupport::GameHarness;
using testsupport::TouchDriver;

// Runs an action during the component steps of a chosen frame, as a screen's button does:
// the level goes before that frame's routines are resumed.
struct FrameAction : engine::Component {
    std::int64_t atFrame = -1;
    std::function<void()> action;
    void Update() override {
        if (scene().frameCount() != atFrame || !action) return;
        auto run = std::move(action);
        action = nullptr;
        run();
    }
};

// Every win, checked as it is declared against the board.
struct WinLog {
    GameHarness* h = nullptr;
    std::vector<int> won;
    std::vector<std::string> faults;
    void OnWin(const EventArgs&) {
        BoardManager& board = h->board();
        const int index = h->game().now_Level_Index;
        won.push_back(index);
        const Level* level = board.LevelInPlay();
        if (level == nullptr) {
            faults.push_back("level " + std::to_string(index) + " won with no level in play");
        } else if (level->levelIndex != index) {
            faults.push_back("level " + std::to_string(index) + " won while level " +
                             std::to_string(level->levelIndex) + " is in play");
        } else if (board.inputBlocks.size() != level->answerBlocks.size()) {
            faults.push_back("level " + std::to_string(index) + " won with " +
                             std::to_string(board.inputBlocks.size()) + " of " +
                             std::to_string(level->answerBlocks.size()) + " pieces placed");
        }
    }
};

enum class Sequence { Opening, Completion, Hint };
enum class Leave { Restart, Next, Home };

struct Case {
    Sequence sequence;
    Leave leave;
};

std::string Name(const ::testing::TestParamInfo<Case>& info) {
    static const char* const sequences[] = {"Opening", "Completion", "Hint"};
    static const char* const leaves[] = {"Restart", "Next", "Home"};
    return std::string(sequences[static_cast<int>(info.param.sequence)]) + "_" +
           leaves[static_cast<int>(info.param.leave)];
}

// Fixture level index 1 has three pieces and a level after it; home goes on to index 0.
constexpr int kLevel = 1;

class LevelTearDownTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        oldSink_ = engine::SetLogSink([this](engine::LogSeverity s, std::string_view text) {
            if (s == engine::LogSeverity::Error) errors.emplace_back(text);
        });
        h.Start();
        wins.h = &h;
        EventManager::Add_Listener(GameConstManager::gameWin, Listener::Of(&wins, &WinLog::OnWin));
        actor = &h.scene->CreateGameObject("actor").AddComponent<FrameAction>();
    }
    void TearDown() override {
        EventManager::To_Remove_All_Events();
        engine::SetLogSink(std::move(oldSink_));
    }

    int Pieces() { return static_cast<int>(h.board().NowLevel->answerBlocks.size()); }
    void Start(int index) {
        h.game().now_Level_Index = index;
        h.game().Now_Game_Start(true);
    }
    void WaitOpening() { h.Millis(GameConstManager::SequenceStepMillis * Pieces() + 100); }

    // Starts level kLevel and its sequence; returns the sequence's length in frames.
    int Begin(Sequence s) {
        Start(kLevel);
        const int steps = Pieces() * GameConstManager::SequenceStepMillis * 1000 /
                          static_cast<int>(testsupport::kFrameMicros);
        if (s == Sequence::Opening) return steps;
        WaitOpening();
        if (s == Sequence::Hint) {
            EXPECT_TRUE(h.board().GetHint());
            return steps + steps / Pieces();
        }
        TouchDriver touch(h);
        EXPECT_EQ(touch.PlaySolution(), static_cast<std::size_t>(Pieces()));
        return steps;  // the last drop started the completion check a little earlier
    }
    // Leaves the level and returns the index that is in play once a level is started again.
    int DoLeave(Leave l) {
        switch (l) {
            case Leave::Restart:
                h.game().Now_Game_Restart();
                return kLevel;
            case Leave::Next:
                h.game().To_Next_Level();
                return kLevel + 1;
            case Leave::Home:
                h.game().Now_To_Home();
                return 0;
        }
        return -1;
    }

    GameHarness h;
    WinLog wins;
    std::vector<std::string> errors;
    FrameAction* actor = nullptr;

private:
    engine::LogSink oldSink_;
};

TEST_P(LevelTearDownTest, LeavingAtAnyFrameLeavesTheNextLevelPlayableAndTheRightWinRecorded) {
    const Case c = GetParam();
    TouchDriver touch(h);
    const int length = Begin(c.sequence);
    h.game().To_Reset_Game_Objects();
    h.Frames(1);
    // Every frame of the sequence and a few past its end, the level left between frames and
    // in the middle of one by turns.
    for (int frame = 0; frame <= length + 4; ++frame) {
        SCOPED_TRACE("left at frame " + std::to_string(frame) + " of " + std::to_string(length));
        wins.won.clear();
        Begin(c.sequence);
        h.Frames(frame);
        const std::size_t winsBefore = wins.won.size();
        int next = -1;
        if (frame % 2 == 0) {
            next = DoLeave(c.leave);
        } else {
            actor->atFrame = h.scene->frameCount() + 1;
            actor->action = [&] { next = DoLeave(c.leave); };
            h.Frames(1);
        }
        ASSERT_NE(next, -1);
        if (c.leave == Leave::Home) {
            EXPECT_FALSE(h.board().LevelInPlay());
            h.Millis(1000);  // nothing of the old level may act meanwhile
            Start(next);
        }
        WaitOpening();
        ASSERT_EQ(h.board().LevelInPlay()->levelIndex, next);
        ASSERT_FALSE(h.game().Is_Game_Paused) << "the new level's input is still locked";
        ASSERT_FALSE(h.game().Is_Game_Over);
        ASSERT_EQ(touch.PlaySolution(), static_cast<std::size_t>(Pieces()));
        h.Millis(GameConstManager::SequenceStepMillis * Pieces() + 100);
        ASSERT_EQ(wins.won.size(), winsBefore + 1);
        EXPECT_EQ(wins.won.back(), next);
        if (winsBefore == 1) {
            EXPECT_EQ(wins.won.front(), kLevel);
        }
        EXPECT_TRUE(h.saved().GetLevelData(next)->unlock);
        ASSERT_EQ(wins.faults, std::vector<std::string>{});
        ASSERT_EQ(errors, std::vector<std::string>{});
        h.game().To_Reset_Game_Objects();
        h.Frames(1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EverySequence, LevelTearDownTest,
    ::testing::Values(Case{Sequence::Opening, Leave::Restart}, Case{Sequence::Opening, Leave::Next},
                      Case{Sequence::Opening, Leave::Home},
                      Case{Sequence::Completion, Leave::Restart},
                      Case{Sequence::Completion, Leave::Next},
                      Case{Sequence::Completion, Leave::Home}, Case{Sequence::Hint, Leave::Restart},
                      Case{Sequence::Hint, Leave::Next}, Case{Sequence::Hint, Leave::Home}),
    Name);

TEST(LevelRestartTest, BackToBackStartsFreeWhatTheyReplaceAndTheLastOnePlays) {
    GameHarness h;
    h.Start();
    h.game().now_Level_Index = kLevel;
    h.game().Now_Game_Start(true);
    h.Frames(1);
    const std::size_t objects = h.scene->objectCount();
    // A script of start-level lines with no frame between: each tear-down must cost only
    // what it destroys, not everything still waiting for the end of the frame.
    for (int i = 0; i < 500; ++i) {
        h.game().now_Level_Index = kLevel;
        h.game().To_Retry_Level();
    }
    h.Frames(1);
    EXPECT_EQ(h.scene->objectCount(), objects);
    EXPECT_EQ(h.board().baseCellCount(), 49u);
    EXPECT_EQ(h.board().gameTransform->transform().childCount(), 2) << "Board and one level";
    h.Millis(1000);
    TouchDriver touch(h);
    EXPECT_EQ(touch.PlaySolution(), h.board().NowLevel->answerBlocks.size());
    h.Millis(1000);
    EXPECT_TRUE(h.game().Is_Game_Over);
    EXPECT_TRUE(h.saved().GetLevelData(kLevel)->unlock);
}

}  // namespace
