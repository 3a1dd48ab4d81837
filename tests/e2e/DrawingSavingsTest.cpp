// What the renderer saves (the picture kept in the output, drawn again only where a frame changes
// it, a backdrop scaled up written straight into the output) never shows: the first run's level 0
// left alone, a piece dragged across the board and a level won by its hint, at both phone sizes
// and in the desktop window's pixel format, look pixel for pixel as frames drawn with no kept
// picture at all and as frames over a picture kept in a texture of its own.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <string>

#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "game/puzzle/Block.h"
#include "game/puzzle/BoardManager.h"
#include "game/puzzle/Level.h"
#include "scene/ScreenTemplates.h"
#include "tests/support/GameHarness.h"
#include "tests/support/TouchDriver.h"

namespace {

using engine::OffscreenRenderer;

struct Size {
    int width, height;
    std::uint32_t format = 0;  // the output's (0: off-screen ARGB8888)
};

// Three renderers drawing the same frames: every saving, the picture in a texture, nothing kept.
class Trio {
public:
    Trio(testsupport::GameHarness& h, Size s)
        : h_(h),
          size_(s),
          saving_(s.width, s.height, PLUGBOARD_ASSETS_DIR, s.format),
          texture_(s.width, s.height, PLUGBOARD_ASSETS_DIR, s.format),
          plain_(s.width, s.height, PLUGBOARD_ASSETS_DIR, s.format) {
        texture_.renderer().SetPictureInOutput(false);
        plain_.renderer().SetPrefixCacheEnabled(false);
    }
    // Draws the frame if it changed, as the window does, and compares.
    void Frame(const std::string& what) {
        engine::BuildDrawList(*h_.scene, *engine::Camera::main(), size_.width, size_.height, list_);
        if (drawn_ > 0 && list_.hash == shown_) return;
        shown_ = list_.hash;
        saving_.Draw(list_);
        texture_.Draw(list_);
        plain_.Draw(list_);
        ++drawn_;
        inPlaces_ += saving_.renderer().ChangedAreas() != nullptr;
        ASSERT_EQ(saving_.DifferingPixels(plain_), 0u) << what << ", frame " << drawn_;
        ASSERT_EQ(saving_.DifferingPixels(texture_), 0u) << what << ", frame " << drawn_;
    }
    void Run(int frames, const std::string& what) {
        for (int k = 0; k < frames && !::testing::Test::HasFatalFailure(); ++k) {
            h_.Frames(1);
            Frame(what);
        }
    }
    int drawn() const { return drawn_; }
    int inPlaces() const { return inPlaces_; }
    OffscreenRenderer& saving() { return saving_; }

private:
    testsupport::GameHarness& h_;
    Size size_;
    OffscreenRenderer saving_, texture_, plain_;
    engine::DrawList list_;
    std::uint64_t shown_ = 0;
    int drawn_ = 0, inPlaces_ = 0;
};

class DrawingSavingsTest : public ::testing::TestWithParam<Size> {};

TEST_P(DrawingSavingsTest, FramesLookAsDrawnWithNothingKept) {
    const Size s = GetParam();
    testsupport::GameHarness h(PLUGBOARD_ASSETS_DIR, s.width, s.height, scene::Screens::IfPresent);
    testsupport::TouchDriver touch{h};
    h.Start();
    Trio trio(h, s);
    // The splash, then the guided level 0: the teaching hand and the characters move.
    trio.Run(250, "the splash");
    trio.Run(300, "level 0 left alone");
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const int alone = trio.inPlaces();
    EXPECT_GE(alone, 10) << "decorations drawn again in places";
    EXPECT_EQ(trio.saving().renderer().pictureBytes(), 0u) << "no picture beside the output";

    // A piece up over the board and across it, 3 % of the screen's height a frame.
    const Block& piece = *h.board().NowLevel->answerBlocks.at(0);
    const engine::Vector2 from = touch.ScreenOf(piece.transform().position());
    const float step = static_cast<float>(s.height) * 0.03f;
    touch.Down(from);
    trio.Frame("picked up");
    for (int k = 1; k <= 16 && !HasFatalFailure(); ++k) {
        touch.MoveTo(
            {from.x + step / 3 * static_cast<float>(k), from.y + step * static_cast<float>(k)});
        trio.Frame("dragged");
    }
    touch.Up({from.x + step * 16 / 3, from.y + step * 16});
    trio.Run(60, "let go");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(trio.inPlaces(), alone + 8) << "the drag drawn again in places";

    // The hint places the rest; the win's effects play out.
    ASSERT_TRUE(h.board().GetHint());
    trio.Run(400, "won by the hint");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(h.game().Is_Game_Over) << "the level was not won";
    h.Stop();
}

INSTANTIATE_TEST_SUITE_P(PhoneSizes, DrawingSavingsTest,
                         // The desktop window's surface has no alpha: its blits differ.
                         ::testing::Values(Size{540, 960}, Size{1080, 1920},
                                           Size{1080, 1920, SDL_PIXELFORMAT_RGB888}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height) +
                                    (info.param.format != 0 ? "_window_format" : "");
                         });

}  // namespace
