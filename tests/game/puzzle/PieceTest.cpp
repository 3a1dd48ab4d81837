// A single piece: quarter turns, tint and fade, cell positions, and its cable.
#include <gtest/gtest.h>

#include <cmath>

#include "game/puzzle/GameScaler.h"
#include "tests/support/GameHarness.h"

namespace {

using engine::Vector3;
using testsupport::GameHarness;

class PieceTest : public ::testing::Test {
protected:
    void SetUp() override { h.Start(); }
    // A fresh copy of a shipped piece template, by its size.
    Block& MakePiece(int columns, int rows) {
        for (std::size_t t = 0; t < h.data->pieces().size(); ++t) {
            const auto& d = h.data->pieces()[t];
            if (d.columns == columns && d.rows == rows) {
                auto& o = h.board().blockPrefabLists[t]->Instantiate(*h.scene);
                return *o.GetComponent<Block>();
            }
        }
        throw std::logic_error("no such piece template");
    }
    GameHarness h;
};

TEST_F(PieceTest, QuarterTurnReordersCellsAndFourTurnsComeBack) {
    Block& b = MakePiece(3, 2);
    std::vector<BlockTile*> cells;
    for (auto& t : b.blockTiles)
        cells.push_back(t.get());  // a b c (bottom row) d e f
    b.Tile(2).curDir = Dir::dirRight;
    b.RollingBlock();
    EXPECT_EQ(b.size, engine::Vector2(2, 3));
    std::vector<BlockTile*> turned;
    for (auto& t : b.blockTiles)
        turned.push_back(t.get());
    // c f / b e / a d, from the bottom row up.
    EXPECT_EQ(turned, (std::vector<BlockTile*>{cells[2], cells[5], cells[1], cells[4], cells[0],
                                               cells[3]}));
    EXPECT_EQ(cells[2]->curDir, Dir::dirDown);  // right -> down
    EXPECT_EQ(cells[0]->curDir, Dir::dirLeft);
    EXPECT_EQ(b.transform().localEulerZ(), 270.0f);
    // Grid order holds in the new orientation: index c + r * 2 lies at column c, row r.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 2; ++c) {
            Vector3 p = b.Tile(static_cast<size_t>(c + r * 2)).transform().position() -
                        b.transform().position();
            EXPECT_NEAR(p.x, c - 0.5f, 1e-5f);
            EXPECT_NEAR(p.y, r - 1.0f, 1e-5f);
        }
    }
    for (int i = 0; i < 3; ++i)
        b.RollingBlock();
    std::vector<BlockTile*> back;
    for (auto& t : b.blockTiles)
        back.push_back(t.get());
    EXPECT_EQ(back, cells);
    EXPECT_EQ(b.size, engine::Vector2(3, 2));
    EXPECT_EQ(b.transform().localEulerZ(), 0.0f);
    EXPECT_EQ(cells[2]->curDir, Dir::dirRight);
}

TEST_F(PieceTest, TintKeepsOpacityAndAZeroFadeSetsEverySpriteAtOnce) {
    Block& b = MakePiece(2, 1);
    b.Fade(0, engine::Color(1, 1, 1, 0.8f));
    EXPECT_FLOAT_EQ(b.bg->color.a, 0.8f);
    for (auto& t : b.blockTiles)
        EXPECT_FLOAT_EQ(t->spriteRenderer->color.a, 0.8f);
    b.ChangeColor(BlockColorType::Wrong);
    EXPECT_TRUE(engine::Color::Approximately(
        b.bg->color, engine::Color(0xE0 / 255.f, 0xA8 / 255.f, 0xAA / 255.f, 0.8f)));
    b.ChangeColor(BlockColorType::Current);
    EXPECT_TRUE(engine::Color::Approximately(
        b.bg->color, engine::Color(0xB2 / 255.f, 0xE0 / 255.f, 0xB4 / 255.f, 0.8f)));
    b.ChangeColor(BlockColorType::None);
    EXPECT_TRUE(engine::Color::Approximately(b.bg->color, engine::Color(1, 1, 1, 0.8f)));
    EXPECT_TRUE(
        engine::Color::Approximately(b.Tile(0).spriteRenderer->color, engine::Color(1, 1, 1, 0.8f)))
        << "cells are not tinted";
}

TEST_F(PieceTest, MovingUntilTheStepAfterArrivalAndEverySpriteFadesTogether) {
    Block& b = MakePiece(2, 1);
    int arrived = 0;
    b.Move(0.25f, {1, 2, 0}, [&] { ++arrived; });  // five 50 ms steps
    EXPECT_TRUE(b.IsMoving());
    b.Fade(0.25f, engine::Color(1, 1, 1, 0.5f));
    auto step = [&] { h.scene->Tick(50'000); };
    for (int i = 0; i < 5; ++i)
        step();
    EXPECT_EQ(b.transform().localPosition(), engine::Vector3(1, 2, 0));
    EXPECT_TRUE(b.IsMoving());
    EXPECT_EQ(arrived, 0);
    for (auto& t : b.blockTiles)
        EXPECT_FLOAT_EQ(t->spriteRenderer->color.a, b.bg->color.a);
    EXPECT_FLOAT_EQ(b.bg->color.a, 0.5f);
    step();
    EXPECT_FALSE(b.IsMoving());
    EXPECT_EQ(arrived, 1);
    b.Move(1, {5, 5, 0}, nullptr);
    b.SetPosNow({0, 0, 0});
    EXPECT_FALSE(b.IsMoving());
    h.Frames(2);
    EXPECT_EQ(b.transform().localPosition(), engine::Vector3(0, 0, 0));
}

TEST_F(PieceTest, SetPosClearsLinksOnlyWhenLeavingTheBoard) {
    Block& b = MakePiece(1, 1);
    Block& other = MakePiece(1, 1);
    BlockTile& t = b.Tile(0);
    t.down_BlockTile = h.scene->HandleOf(other.Tile(0));
    t.up_BlockTile = h.scene->HandleOf(other.Tile(0));
    t.SetPos(true, 2, 3);
    EXPECT_TRUE(t.down_BlockTile.alive());
    EXPECT_EQ(t.onBoardPos, (engine::Vector2Int{2, 3}));
    t.SetPos(false, 2, 3);
    EXPECT_FALSE(t.isOnBoard);
    EXPECT_EQ(t.onBoardPos, (engine::Vector2Int{2, 3}));
    EXPECT_FALSE(t.down_BlockTile.alive());
    EXPECT_FALSE(t.up_BlockTile.alive());
}

class CableTest : public PieceTest {
protected:
    // A cable from `anchor` to a plug at `plugAt`, redrawn by one frame.
    const engine::LineRenderer& Draw(Block& b, Vector3 anchor, Vector3 plugAt) {
        b.line->startPoint = anchor;
        b.line->plug->transform().SetPosition(plugAt);
        h.Frames(1);
        return *b.line->lineRenderer;
    }
};

TEST_F(CableTest, HundredAndOnePointsEndingAHairShortOfThePlug) {
    Block& b = MakePiece(1, 1);
    const Vector3 s{0, 0, 0}, p{3, 2, 0};
    const auto& lr = Draw(b, s, p);
    ASSERT_EQ(lr.positionCount(), 101);
    EXPECT_EQ(lr.GetPosition(0), s);
    Vector3 last = lr.GetPosition(100);
    EXPECT_NE(last, p);
    EXPECT_LT((last - p).Magnitude(), 1e-4f);
    EXPECT_FLOAT_EQ(BlockLine::SampleTs().back(), 0.99999934f);
}

TEST_F(CableTest, TheBendStopsGrowingAtFourUnits) {
    Block& b = MakePiece(1, 1);
    // Vertically in line: sigma is 0, so the S-curve stays on the vertical through the midpoint
    // except for its rise and dip; the arch's peak (quadratic at t = 0.5) shows the bend.
    b.RollingBlock();  // arch
    ASSERT_EQ(b.line->bezierState, 2);
    auto peak = [&](float dist) {
        const auto& lr = Draw(b, {0, 0, 0}, {dist, 0, 0});
        return lr.GetPosition(50).y;  // t = 0.5: half the control point's rise
    };
    EXPECT_NEAR(peak(2), 0.5f, 1e-4f);  // c = 1
    EXPECT_NEAR(peak(4), 1.0f, 1e-4f);  // c = 2
    EXPECT_NEAR(peak(10), 1.0f, 1e-4f);
    for (int i = 0; i < 3; ++i)
        b.RollingBlock();
    EXPECT_EQ(b.line->bezierState, 1) << "four turns stand it as laid out: an S again";
    const auto& lr = Draw(b, {0, 0, 0}, {0.05f, 6, 0});
    // With sigma 0 both control points stand on x = midpoint: every point's x is a blend of
    // 0, 0.025, 0.025 and 0.05, so it stays within [0, 0.05].
    for (const Vector3& q : lr.positions()) {
        EXPECT_GE(q.x, -1e-6f);
        EXPECT_LE(q.x, 0.05f + 1e-6f);
    }
}

TEST(GameScalerTest, PhoneAndTabletFigures) {
    struct Case {
        int w, h;
        float ortho, pixel, board, scaled;
    };
    const Case cases[] = {{1080, 1920, 9.511f, 0.009907f, 0.97028f, 0.98349f},
                          {1536, 2048, 8.667f, 0.008464f, 1 - 3 * 0.008464f, 1 - 0.008464f / 0.6f}};
    for (const Case& c : cases) {
        engine::HeadlessPlatform platform;
        platform.SetScreenSize(c.w, c.h);
        engine::Scene scene(&platform);
        EXPECT_NEAR(GameScaler::GetOrthographicSize(), c.ortho, 1e-3f) << c.w;
        EXPECT_NEAR(GameScaler::ScreenToWorld(1), c.pixel, 1e-6f) << c.w;
        EXPECT_NEAR(GameScaler::GetBoardTileScale().x, c.board, 1e-5f) << c.w;
        EXPECT_NEAR(GameScaler::GetScaledBlockTileScale().x, c.scaled, 1e-5f) << c.w;
    }
    // Exactly 1.4 counts as a tablet.
    EXPECT_FLOAT_EQ(GameScaler::OrthographicSizeFor(1000, 1400), 1.4f * 6.5f);
}

}  // namespace
