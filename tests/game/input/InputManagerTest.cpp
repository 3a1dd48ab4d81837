// The input routine driven by touches: taps, drags, tints, placing, returning, the guard.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "game/input/InputManager.h"
#include "game/puzzle/LandingPreview.h"
#include "tests/support/TouchDriver.h"

namespace {

using engine::Color;
using testsupport::GameHarness;
using testsupport::TouchDriver;

// Fixture level 1 (index 0): piece 0 is a 2x1 [double plug down, double socket], solution
// (-0.5, 1) over the fixed socket at (2, 4); piece 1 a 1x2 [double plug down, socket], solution
// (1, -0.5) over the fixed socket at (4, 2).
class InputManagerTest : public ::testing::Test {
protected:
    // With two pieces the opening lasts about 410 ms, so 700 ms is enough for input to work again.
    // If the game were still paused, the fatal check would keep the test body from running, where
    // each touch would be ignored.
    void SetUp() override {
        h.Start();
        h.game().Now_Game_Start(true);
        h.Millis(700);
        ASSERT_FALSE(h.game().Is_Game_Paused);
    }
    Level& level() { return *h.board().NowLevel; }
    Block& piece(std::size_t k) { return *level().answerBlocks.at(k); }
    // Solution places are stored in level space, while drags take world points, so the driver
    // converts between them.
    engine::Vector3 SolutionWorld(std::size_t k) {
        return touch.WorldOfLevelPoint(level().answerPosition[k]);
    }
    // The alpha is copied from the piece, so the comparison covers red, green and blue only. The
    // html text must be a valid colour, because the parse result is used without a check.
    bool Tinted(const Block& b, const char* html) {
        Color c = *Color::TryParseHtmlString(html);
        c.a = b.bg->color.a;
        return Color::Approximately(b.bg->color, c, 1e-3f);
    }
    int ActiveSparks() {
        int n = 0;
        for (auto& root : h.scene->roots()) {
            if (root->name() == "PlaceSpark" && root->activeSelf()) ++n;
        }
        return n;
    }

    // The harness must be declared before the driver: members are built in this order, and the
    // driver is constructed from the harness.
    GameHarness h;
    TouchDriver touch{h};
};

// A tap takes the angle from 0 to 270, which is -90 brought into the range 0 to 360, and the size
// swaps from 2x1 to 1x2. The piece must still be at its tray place once 300 ms have passed.
TEST_F(InputManagerTest, ATapTurnsATrayPieceAndLeavesItThere) {
    Block& b = piece(0);
    const engine::Vector3 home = b.basePosition;
    touch.Tap(b);
    EXPECT_EQ(b.transform().localEulerZ(), 270.0f);
    EXPECT_EQ(b.size, engine::Vector2(1, 2));
    h.Millis(300);
    EXPECT_EQ(b.transform().localPosition(), home);
    EXPECT_TRUE(h.board().inputBlocks.empty());
    EXPECT_FALSE(InputManager::Instance()->draggedBlock.alive());
}

TEST_F(InputManagerTest, ADragOffTheBoardGlidesBackUnturned) {
    Block& b = piece(0);
    touch.Drag(b, touch.WorldOfLevelPoint({-2.7f, -8}));
    EXPECT_TRUE(b.IsMoving());
    h.Millis(300);
    EXPECT_EQ(b.transform().localPosition(), b.basePosition);
    EXPECT_EQ(b.transform().localEulerZ(), 0.0f);
    EXPECT_TRUE(h.board().inputBlocks.empty());
}

TEST_F(InputManagerTest, TintFollowsWhereTheHeldPieceIs) {
    Block& b = piece(0);
    struct Case {
        engine::Vector2 at;  // level-space centre
        const char* tint;
    };
    const Case cases[] = {
        {{-0.5f, 1}, "#B2E0B4"},      // over its socket: fits
        {{-1.5f, 1}, "#E0A8AA"},      // its socket cell over the fixed socket, plug over nothing
        {{-1.5f, -1.0f}, "#FFFFFF"},  // over empty squares only
        {{-2.7f, -8}, "#E0A8AA"},     // off the board
    };
    for (const Case& c : cases) {
        // A little off the squares' centres: the landing preview keeps to the grid.
        touch.Drag(b, touch.WorldOfLevelPoint(c.at) + engine::Vector3(0.2f, -0.15f, 0), false);
        EXPECT_TRUE(Tinted(b, c.tint)) << c.tint << " at " << c.at;
        EXPECT_NEAR(b.transform().position().z, -2, 1e-5f);
        const bool fits = std::string(c.tint) == "#B2E0B4";
        const LandingPreview* preview = InputManager::Instance()->landingPreview();
        EXPECT_EQ(preview != nullptr && preview->shown(), fits) << c.at;
        if (fits && preview != nullptr) {
            EXPECT_EQ(preview->centre(), engine::Vector3(c.at.x, c.at.y, -1));
            EXPECT_EQ(preview->size(), b.size);
        }
        touch.Up(touch.ScreenOf(b.transform().position()));
        EXPECT_FALSE(preview != nullptr && preview->shown()) << "let go: no preview";
        h.Millis(400);
    }
}

TEST_F(InputManagerTest, ADropWhereItFitsSnapsEntersAndSparksOncePerPlug) {
    Block& b = piece(0);
    // Let go a little off-centre: the snap brings it to the squares its cells fell on.
    touch.Drag(b, SolutionWorld(0) + engine::Vector3(0.3f, -0.2f, 0));
    EXPECT_EQ(ActiveSparks(), 1);
    ASSERT_EQ(h.board().inputBlocks.size(), 1u);
    // An empty board has layer 66, and entering one piece raises it by one. The count falls again
    // when a piece is lifted.
    EXPECT_EQ(h.board().blockLayer, 67);
    EXPECT_EQ(&h.board().TopAt({2, 4}), &b.Tile(0));
    EXPECT_EQ(&h.board().TopAt({3, 4}), &b.Tile(1));
    h.Millis(200);
    const engine::Vector3 p = b.transform().localPosition();
    EXPECT_EQ(p, engine::Vector3(-0.5f, 1, -1));
    // The next piece picked up is drawn above the placed one.
    Block& next = piece(1);
    touch.Down(touch.ScreenOf(next.transform().position()));
    EXPECT_GT(next.groupShow->GetComponent<engine::SortingGroup>()->sortingOrder,
              b.groupShow->GetComponent<engine::SortingGroup>()->sortingOrder);
}

TEST_F(InputManagerTest, PauseOrATurnOfTheDeviceReturnsAHeldPiece) {
    Block& b = piece(1);
    for (int variant = 0; variant < 2; ++variant) {
        touch.Drag(b, touch.WorldOfLevelPoint({0, 0}), false);
        ASSERT_TRUE(InputManager::Instance()->draggedBlock.alive()) << variant;
        if (variant == 0) {
            h.game().Is_Game_Paused = true;
        } else {
            // Swapping width and height stands for turning the device while the finger is still
            // down.
            h.platform.SetScreenSize(1920, 1080);
        }
        h.Frames(1);
        EXPECT_FALSE(InputManager::Instance()->draggedBlock.alive()) << variant;
        EXPECT_TRUE(b.IsMoving()) << variant;
        h.Millis(300);
        EXPECT_EQ(b.transform().localPosition(), b.basePosition) << variant;
        // Finger, pause flag and screen size are all put back, so the second variant differs from
        // the first just in what interrupts the drag.
        touch.Up(touch.ScreenOf(b.transform().position()));
        h.game().Is_Game_Paused = false;
        h.platform.SetScreenSize(1080, 1920);
        h.Frames(2);
    }
    // A press while paused takes nothing.
    h.game().Is_Game_Paused = true;
    touch.Down(touch.ScreenOf(b.transform().position()));
    EXPECT_FALSE(InputManager::Instance()->draggedBlock.alive());
}

TEST_F(InputManagerTest, APressDuringTheReturnGlideDoesNothing) {
    Block& b = piece(0);
    touch.Drag(b, touch.WorldOfLevelPoint({-2.7f, -8}));
    ASSERT_TRUE(b.IsMoving());
    // The press lands where the gliding piece is at this moment, not at its tray place, so it is
    // refused because the piece is moving and not because it missed.
    touch.Down(touch.ScreenOf(b.transform().position()));
    EXPECT_FALSE(InputManager::Instance()->draggedBlock.alive());
    touch.Up(touch.ScreenOf(b.transform().position()));
}

TEST_F(InputManagerTest, PickingUpTheBottomOfAStackLiftsWhatRestsOnIt) {
    // Fixture level 2 (index 1): piece 1 (2x1: socket, plug) plugs into the fixed socket at
    // (5, 5); piece 2 (1x1 plug) plugs into piece 1's socket at (4, 5).
    h.game().To_Reset_Game_Objects();
    h.game().now_Level_Index = 1;
    h.game().Now_Game_Start(true);
    h.Millis(1000);
    Block& lower = piece(1);
    Block& upper = piece(2);
    // The lower piece has to go first, since the upper one plugs into a socket that the lower one
    // brings to the board.
    touch.Drag(lower, SolutionWorld(1));
    h.Millis(200);
    touch.Drag(upper, SolutionWorld(2));
    h.Millis(200);
    ASSERT_EQ(h.board().inputBlocks.size(), 2u);
    ASSERT_EQ(&h.board().TopAt({4, 5}), &upper.Tile(0));
    // Both stand at z = -1; a press on their shared square takes the one drawn on top.
    const engine::Vector2 shared = touch.ScreenOf(upper.Tile(0).transform().position());
    touch.Down(shared);
    EXPECT_EQ(InputManager::Instance()->draggedBlock.get(), &upper);
    touch.Up(shared);  // a tap off its tray place: it goes home
    h.Millis(300);
    touch.Drag(upper, SolutionWorld(2));
    h.Millis(200);
    ASSERT_EQ(h.board().inputBlocks.size(), 2u);
    // Pick up the bottom piece by its other cell: the upper one glides home.
    touch.Down(touch.ScreenOf(lower.Tile(1).transform().position()));
    EXPECT_EQ(InputManager::Instance()->draggedBlock.get(), &lower);
    // Both pieces have left the board: the lower one is in the hand and the upper one is on its
    // way home. The shared square is empty again and the layer is back at 66.
    EXPECT_TRUE(h.board().inputBlocks.empty());
    EXPECT_TRUE(upper.IsMoving());
    EXPECT_EQ(h.board().TopAt({4, 5}).blockType, BlockType::None);
    EXPECT_EQ(h.board().blockLayer, 66);
}

TEST_F(InputManagerTest, OnlyTouchZeroIsReadAndAStillTouchDoesNotDrag) {
    Block& b = piece(0);
    const engine::Vector2 s = touch.ScreenOf(b.transform().position());
    touch.Down(s);
    // Read after the press, because picking a piece up already changes its position.
    const engine::Vector3 held = b.transform().position();
    h.Frames(5);  // stationary
    EXPECT_EQ(b.transform().position(), held);
    h.platform.Input().TouchDown(1, touch.ScreenOf(touch.WorldOfLevelPoint({0, 0})));
    h.Frames(1);
    h.platform.Input().TouchMove(1, touch.ScreenOf(touch.WorldOfLevelPoint({1, 1})));
    h.Frames(1);
    EXPECT_EQ(b.transform().position(), held) << "a second finger moves nothing";
    touch.Up(s);
    EXPECT_EQ(b.transform().localEulerZ(), 270.0f) << "down and up in place: a tap";
}

TEST_F(InputManagerTest, TheMouseSourceTakesAFramesEventsInOrderToo) {
    InputManager& input = *InputManager::Instance();
    input.isMouseInput = true;
    engine::InputState& in = h.platform.Input();
    Block& b = piece(0);
    const engine::Vector2 press = touch.ScreenOf(b.transform().position());
    const engine::Vector2 over = touch.ScreenOf(touch.WorldOfLevelPoint({-1.5f, -1.0f}));
    const engine::Vector2 fits = touch.ScreenOf(SolutionWorld(0));
    // Pressed on the piece and moved on within one frame: taken, and it follows.
    in.MouseDown(press);
    in.MouseMove(over);
    h.Frames(1);
    ASSERT_EQ(input.draggedBlock.get(), &b);
    auto near = [&](engine::Vector2 p) {
        const engine::Vector2 at = touch.ScreenOf(b.transform().position());
        return std::fabs(at.x - p.x) < 0.01f && std::fabs(at.y - p.y) < 0.01f;
    };
    EXPECT_TRUE(near(over));
    h.Frames(3);  // held still: it stays
    EXPECT_TRUE(near(over));
    // Moved to where it fits and let go in one frame: placed there.
    in.MouseMove(fits);
    in.MouseUp(fits);
    h.Frames(1);
    EXPECT_FALSE(input.draggedBlock.alive());
    ASSERT_EQ(h.board().inputBlocks.size(), 1u);
    EXPECT_EQ(&h.board().TopAt({2, 4}), &b.Tile(0));
}

TEST(InputSnapTest, BlockPositionCentresThePieceOnTheSquaresOfItsCells) {
    struct Case {
        engine::Vector3 first;
        engine::Vector2 size;
        engine::Vector3 expected;
    };
    // The cases agree with a left edge at x = 0 and a lower edge at y = 1.5. For (2.9, 5.9) and
    // size 2x1, the first cell falls in column 2 and, as 5.9 - 1.5 = 4.4, in row 4. The centre is
    // then 2 + 0.5 - 3 = -0.5 and 4 - 3 = 1. The third case sits just inside the last square, 6.
    const Case cases[] = {
        {{0.5f, 2.0f, -2}, {1, 1}, {-3, -3, -1}},
        {{2.9f, 5.9f, -2}, {2, 1}, {-0.5f, 1, -1}},
        {{6.99f, 8.49f, -2}, {1, 1}, {3, 3, -1}},
        {{3.2f, 3.6f, -2}, {3, 2}, {1, -0.5f, -1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InputManager::BlockPosition(c.first, c.size), c.expected) << c.first;
    }
    // The limit holds for x and y separately: (0.1, -0.1) is about 0.14 away and still a click,
    // while 0.11 along one axis is not. The difference of 5 in z plays no part.
    EXPECT_TRUE(InputManager::CheckIsClick({0, 0, 0}, {0.1f, -0.1f, 5}));
    EXPECT_FALSE(InputManager::CheckIsClick({0, 0, 0}, {0.11f, 0, 0}));
}

}  // namespace

// The level is replaced while a finger still holds one of its pieces. In one case the hold is
// checked with the finger down, in the other after its release; both times the rebuilt level must
// be playable to its end without an error in the log.
TEST_F(InputManagerTest, APieceHeldWhileItsLevelGoesIsLetGoAndTheNextLevelPlays) {
    std::vector<std::string> errors;
    engine::LogSink old = engine::SetLogSink([&](engine::LogSeverity s, std::string_view t) {
        if (s == engine::LogSeverity::Error) errors.emplace_back(t);
    });
    struct Case {
        const char* name;
        bool releaseAfter;
    };
    for (Case c : {Case{"held on", false}, Case{"released after the restart", true}}) {
        SCOPED_TRACE(c.name);
        // Refers to a piece of the level that is about to be replaced, so it is used just to find
        // the touch point before the restart.
        Block& b = piece(0);
        const engine::Vector2 at = touch.ScreenOf(b.transform().position());
        touch.Down(at);
        touch.MoveTo({at.x + 40, at.y + 40});
        ASSERT_TRUE(InputManager::Instance()->draggedBlock.alive());
        h.game().Now_Game_Restart();
        // This movement comes after the restart, so the input routine has to cope with a held
        // piece whose level is gone.
        touch.MoveTo({at.x + 80, at.y + 80});
        if (c.releaseAfter) touch.Up({at.x + 80, at.y + 80});
        EXPECT_FALSE(InputManager::Instance()->draggedBlock.alive());
        if (!c.releaseAfter) touch.Up({at.x + 80, at.y + 80});
        h.Millis(700);
        EXPECT_EQ(touch.PlaySolution(), level().answerBlocks.size());
        h.Millis(700);
        EXPECT_TRUE(h.game().Is_Game_Over);
        // The level was just won, so it is built anew to give the next case a full tray.
        h.game().Now_Game_Restart();
        h.Millis(700);
    }
    engine::SetLogSink(std::move(old));
    EXPECT_EQ(errors, std::vector<std::string>{});
}
