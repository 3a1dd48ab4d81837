// Plays every shipped level from the tray to the win with touches only: press on a piece, taps
// to turn it, a drag to where the solution puts it, release.
#include <gtest/gtest.h>

#include "game/input/InputManager.h"
#include "game/support/EventManager.h"
#include "tests/support/TouchDriver.h"

namespace {

using testsupport::GameHarness;
using testsupport::TouchDriver;

struct Wins {
    int count = 0;
    void OnWin(const EventArgs&) { ++count; }
};

// Each piece is turned by taps until its angle matches, then dragged to its solution place, and
// must be in inputBlocks before the next is touched. The win is expected from those touches alone,
// with no direct call to enter a piece.
TEST(TouchPlayTest, EveryShippedLevelIsWonWithTouchesOnly) {
    GameHarness h(PLUGBOARD_ASSETS_DIR);
    h.Start();
    TouchDriver touch(h);
    Wins wins;
    EventManager::Add_Listener(GameConstManager::gameWin, Listener::Of(&wins, &Wins::OnWin));
    const int levels = h.board().BuildableLevelCount();
    for (int i = 0; i < levels; ++i) {
        SCOPED_TRACE("level index " + std::to_string(i));
        h.game().now_Level_Index = i;
        h.game().Now_Game_Start(true);
        Level& level = *h.board().NowLevel;
        h.Millis(200 * static_cast<int>(level.answerBlocks.size()) + 300);
        for (std::size_t k = 0; k < level.answerBlocks.size(); ++k) {
            Block& b = *level.answerBlocks[k];
            const float target = engine::Transform::NormaliseAngle(level.answerDirection[k]);
            for (int taps = 0; b.transform().localEulerZ() != target; ++taps) {
                // The check comes before the tap, so four taps are allowed and a fifth is refused.
                ASSERT_LT(taps, 4);
                touch.Tap(b);
                // Time runs between taps so that the angle is read again only after the game has
                // handled the touch.
                h.Millis(300);
            }
            touch.Drag(b, touch.WorldOfLevelPoint(level.answerPosition[k]));
            // Piece index 0 must bring the count to 1; a refused drop stops the test here, at the
            // piece concerned.
            ASSERT_EQ(h.board().inputBlocks.size(), k + 1) << "piece " << k << " was not accepted";
            h.Millis(150);
        }
        h.Millis(200 * static_cast<int>(level.answerBlocks.size()) + 100);
        EXPECT_EQ(wins.count, i + 1);
        EXPECT_TRUE(h.saved().GetLevelData(i)->unlock);
        h.game().To_Reset_Game_Objects();
        h.Frames(1);
    }
    // The listener was made from the address of the local wins, so it is removed before that
    // object goes out of scope.
    EventManager::To_Remove_All_Events();
}

}  // namespace
