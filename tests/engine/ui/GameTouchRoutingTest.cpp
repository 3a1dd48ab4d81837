// The real game with a canvas over it: a touch that begins on a button never reaches the board;
// one that begins elsewhere plays the piece as before.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/input/InputManager.h"
#include "tests/support/TouchDriver.h"

using namespace engine;

namespace {

TEST(GameTouchRoutingTest, AButtonOverAPieceKeepsItsTouchFromTheBoard) {
    testsupport::GameHarness h;
    h.Start();
    h.game().now_Level_Index = 0;
    h.game().Now_Game_Start(true);
    Level& level = *h.board().NowLevel;
    h.Millis(200 * static_cast<int>(level.answerBlocks.size()) + 300);
    testsupport::TouchDriver touch(h);
    Block& piece = *level.answerBlocks[0];
    const Vector3 target = touch.WorldOfLevelPoint(level.answerPosition[0]);

    // A button centred on the piece's screen point (the canvas is 1:1 at 1080 x 1920).
    GameObject& canvasObject = h.scene->CreateGameObject("Canvas");
    canvasObject.AddComponent<Canvas>();
    GameObject& o = h.scene->CreateGameObject("Over", &canvasObject.transform());
    const Vector2 at = touch.ScreenOf(piece.transform().position());
    o.AddComponent<RectTransform>([&](RectTransform& r) {
        r.Place({0, 0}, {160, 160}, {at.x, at.y});
    });
    o.AddComponent<Image>();
    int clicks = 0;
    o.AddComponent<Button>().onClick.AddListener([&] { ++clicks; });

    // Press on the button, drag to the piece's place: the board never takes the piece.
    const Vector3 before = piece.transform().position();
    touch.Down(at);
    EXPECT_FALSE(InputManager::Instance()->draggedBlock.alive());
    touch.Drag(piece, target);
    h.Millis(300);
    EXPECT_TRUE(h.board().inputBlocks.empty());
    EXPECT_EQ(piece.transform().position(), before);
    EXPECT_EQ(clicks, 0);  // the drag left the button
    touch.Down(at);
    touch.Up(at);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(h.board().inputBlocks.empty());

    // With the button hidden the same drag places the piece.
    o.SetActive(false);
    touch.Drag(piece, target);
    h.Millis(300);
    EXPECT_EQ(h.board().inputBlocks.size(), 1u);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
