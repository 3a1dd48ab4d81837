// Every visible cell of every tray piece, in every level and every turn, takes a tap meant for
// it: no control's touch box (the mascot's, a button's) lies over a piece or the board, on
// phones with and without system bars and on a tablet.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>

#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "tests/support/PhoneScreens.h"

namespace {

using engine::UiRect;
using engine::Vector2;
using engine::Vector3;
using testsupport::ScreensGame;
using testsupport::ScreenSize;

class TrayTouchTest : public ::testing::TestWithParam<ScreenSize> {};

// Half a cell as drawn (the cells stand a few pixels apart), and where in it the taps land.
constexpr float kCellHalf = 0.46f;
constexpr Vector2 kTapOffsets[] = {
    {0, 0}, {-0.9f, -0.9f}, {0.9f, -0.9f}, {-0.9f, 0.9f}, {0.9f, 0.9f}};

bool UnderAnotherPiece(const std::vector<engine::Handle<Block>>& pieces, std::size_t k,
                       Vector3 at) {
    for (std::size_t j = 0; j < pieces.size(); ++j) {
        if (j == k) continue;
        for (const auto& t : pieces[j]->blockTiles) {
            const Vector3 o = t->transform().position();
            if (std::abs(o.x - at.x) < 0.5f && std::abs(o.y - at.y) < 0.5f) return true;
        }
    }
    return false;
}

// A screen point (bottom-left origin, as touches come) in the dump's top-left pixels.
Vector2 TopLeft(Vector2 p, int height) {
    return {p.x, static_cast<float>(height) - p.y};
}

bool Overlaps(const UiRect& a, const UiRect& b) {
    return a.x < b.xMax() && b.x < a.xMax() && a.y < b.yMax() && b.y < a.yMax();
}

TEST_P(TrayTouchTest, EveryVisibleCellOfEveryTrayPieceTakesItsTapInEveryTurn) {
    const ScreenSize size = GetParam();
    ScreensGame g(size);
    engine::HeadlessPlatform& platform = g.h.platform;
    const int height = size.height;
    auto screenOf = [](Vector3 world) {
        const Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
        return Vector2{s.x, s.y};
    };
    int taps = 0, covered = 0;
    for (int level = 0; level < GameManager::max_Level; ++level) {
        SCOPED_TRACE("level index " + std::to_string(level));
        g.StartLevel(level);
        const auto controls = g.Controls();
        ASSERT_FALSE(controls.empty());

        // The board's squares: no control over any of them.
        const Vector3 centre = g.h.board().gameTransform->transform().position();
        const Vector2 a = TopLeft(screenOf(centre + Vector3{-3.5f, -3.5f, 0}), height);
        const Vector2 b = TopLeft(screenOf(centre + Vector3{3.5f, 3.5f, 0}), height);
        const UiRect board{std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x),
                           std::abs(a.y - b.y)};
        for (const auto& c : controls)
            EXPECT_FALSE(Overlaps(c.box, board)) << c.name << " lies over the board";

        auto& pieces = g.h.board().NowLevel->answerBlocks;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            Block& piece = *pieces[k];
            for (int turn = 0; turn < 4; ++turn) {
                for (std::size_t cell = 0; cell < piece.blockTiles.size(); ++cell) {
                    const Vector3 centreOfCell = piece.Tile(cell).transform().position();
                    // The whole cell as drawn: no control's box over any of it.
                    const Vector2 c0 =
                        TopLeft(screenOf(centreOfCell - Vector3{kCellHalf, kCellHalf, 0}), height);
                    const Vector2 c1 =
                        TopLeft(screenOf(centreOfCell + Vector3{kCellHalf, kCellHalf, 0}), height);
                    const UiRect drawn{std::min(c0.x, c1.x), std::min(c0.y, c1.y),
                                       std::abs(c1.x - c0.x), std::abs(c1.y - c0.y)};
                    // Its centre and near its corners, where a finger lands.
                    for (const Vector2 offset : kTapOffsets) {
                        const Vector3 at =
                            centreOfCell + Vector3{offset.x * kCellHalf, offset.y * kCellHalf, 0};
                        // Where another piece lies over this one, the finger is on whichever
                        // is drawn on top: not this cell's tap to check.
                        if (UnderAnotherPiece(pieces, k, at)) {
                            ++covered;
                            continue;
                        }
                        if (offset.x == 0) {
                            for (const auto& c : controls)
                                EXPECT_FALSE(Overlaps(c.box, drawn))
                                    << c.name << " lies over piece " << k << ", cell " << cell;
                        }
                        const Vector2 s = screenOf(at);
                        const float before = piece.transform().localEulerZ();
                        platform.Input().TouchDown(0, s);
                        g.h.Frames(1);
                        platform.Input().TouchUp(0, s);
                        g.h.Frames(1);
                        ++taps;
                        const float after = piece.transform().localEulerZ();
                        if (after == before) {
                            std::ostringstream why;
                            const Vector2 p = TopLeft(s, height);
                            why << "piece " << k << " at " << before << " degrees, cell " << cell
                                << ", tap at (" << p.x << ", " << p.y << ") did not turn it";
                            for (const auto& c : controls) {
                                if (c.box.Contains(p)) why << "; it lies in " << c.name << "'s box";
                            }
                            ADD_FAILURE() << why.str();
                        } else {
                            EXPECT_EQ(after, engine::Transform::NormaliseAngle(before - 90))
                                << "piece " << k << ", cell " << cell;
                            // Back to the turn being checked, without taps.
                            for (int back = 0; back < 3; ++back)
                                piece.RollingBlock();
                        }
                        // The tap's glide back to the tray place would refuse the next press.
                        piece.SetPosNow(piece.basePosition);
                    }
                }
                piece.RollingBlock();
            }
        }
    }
    std::cout << "[ taps     ] " << size.name() << ": " << taps << " taps, " << covered
              << " points under another piece left out\n";
    EXPECT_GT(taps, 1000);
}

INSTANTIATE_TEST_SUITE_P(Sizes, TrayTouchTest,
                         ::testing::Values(ScreenSize{1080, 1920, {}}, ScreenSize{720, 1280, {}},
                                           ScreenSize{1536, 2048, {}},
                                           ScreenSize{1080, 2400, testsupport::kPhoneBars},
                                           ScreenSize{1080, 2340, testsupport::kPhoneBars}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return info.param.name();
                         });

}  // namespace
