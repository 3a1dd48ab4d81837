// A skeleton drawn by the canvas: placed and scaled into its rectangle, posed as it animates,
// and no longer drawn in the world.
#include <gtest/gtest.h>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/render/DrawList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/SkeletonGraphic.h"
#include "tests/engine/ui/UiFixture.h"

namespace {

using engine::Vector2;

// A 100 x 100 pixel square (1 x 1 unit) whose bone stands 1 unit right of the root; "lift"
// raises the bone by 1 unit over a second.
engine::SkeletonData Square() {
    return engine::ParseSkeletonData(R"({
      "skeleton": "square",
      "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "x": 1}],
      "attachments": [{"name": "sq", "bone": "arm", "sprite": "white", "width": 100,
                       "height": 100, "color": "#ff0000ff"}],
      "animations": [{"name": "lift", "duration": 1, "timelines": [{"bone": "arm",
        "property": "translate", "keys": [{"time": 0, "x": 1, "y": 0}, {"time": 1, "x": 1, "y": 1}]}]}]
    })",
                                     "square.json");
}

class SkeletonGraphicTest : public testsupport::UiFixture {
protected:
    // Only UI commands: the scene's are none.
    engine::DrawList Draw() {
        engine::DrawList list;
        engine::BuildDrawList(scene, *camera, platform.ScreenWidth(), platform.ScreenHeight(),
                              list);
        return list;
    }
    engine::SkeletonData data = Square();
};

// A 400 x 400 box at the canvas's centre (the 1080 x 1920 screen maps canvas units to pixels one
// to one), 4 units wide, the origin at its bottom centre: the square is 100 units wide, its
// centre 100 right of the box's centre, on its bottom edge.
TEST_F(SkeletonGraphicTest, PaintsTheAttachmentsInTheRectangleInsteadOfTheWorld) {
    engine::GameObject& box = Child("Mascot", {0.5f, 0.5f}, {400, 400});
    auto& skeleton = box.AddComponent<engine::SkeletonAnimation>();
    skeleton.SetSkeletonData(&data);
    box.AddComponent<engine::SkeletonGraphic>([](engine::SkeletonGraphic& g) {
        g.origin = {0.5f, 0};
        g.unitsWide = 4;
    });
    engine::DrawList list = Draw();
    ASSERT_EQ(list.sceneCommands, 0u) << "the world sprite still draws";
    ASSERT_EQ(list.commands.size(), 1u);
    const engine::DrawCommand& c = list.commands[0];
    EXPECT_EQ(c.texture, "white");
    // Pixels from the top-left: the box spans x 340..740, y 760..1160.
    EXPECT_NEAR(c.minX, 590, 0.01f);
    EXPECT_NEAR(c.maxX, 690, 0.01f);
    EXPECT_NEAR(c.minY, 1110, 0.01f);
    EXPECT_NEAR(c.maxY, 1210, 0.01f);
    EXPECT_EQ(list.vertices[c.firstVertex].r, 255);
    EXPECT_EQ(list.vertices[c.firstVertex].g, 0);

    // Half a second into "lift" the bone is half a unit (50 canvas units) higher.
    skeleton.SetAnimation(0, "lift", false);
    for (int i = 0; i < 50; ++i)
        Frame();
    list = Draw();
    ASSERT_EQ(list.commands.size(), 1u);
    EXPECT_NEAR(list.commands[0].minY, 1060, 0.5f);
    EXPECT_NEAR(list.commands[0].minX, 590, 0.01f);
}

}  // namespace
