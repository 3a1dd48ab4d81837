// BoardManager's rules: range, fit, entering and lifting pieces, and the completion check.
#include <cmath>
#include <stdexcept>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "game/audio/AudioController.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/BoardManager.h"
#include "game/save/GameDataManager.h"
#include "game/support/DebugHelper.h"

namespace {

// Decides where a piece may rest and keeps the stacks of cells in step with what is placed or
// lifted. Check_In_Range has to accept a position before Check_Is_Match or EnterBlock sees it,
// since both look up squares that must lie on the board. Each square is a stack: boardBlockArray
// holds the top cell, and up and down links join a placed cell to the one beneath, which is how
// RemoveBlock gives a square back. inputBlocks records the placed pieces, and the completion
// routine compares its size with the solution's.
const engine::Vector3& FacingVector(Dir d) {
    static const std::array<engine::Vector3, 4> vectors{
        GameConstManager::dirDown, GameConstManager::dirLeft, GameConstManager::dirUp,
        GameConstManager::dirRight};
    // The mask wraps values outside 0..3, so at() cannot throw: 5 reads entry 1.
    return vectors.at(static_cast<size_t>(d) & 3u);
}

// Up and down share x = -1, z = 1, while left and right share x = 1, z = -1. Only y tells the two
// ends of an axis apart, and SameFacing compares that too.
bool SameAxis(Dir a, Dir b) {
    const engine::Vector3& u = FacingVector(a);
    const engine::Vector3& v = FacingVector(b);
    return u.x == v.x && u.z == v.z;
}

bool SameFacing(Dir a, Dir b) {
    return FacingVector(a) == FacingVector(b);
}

// Whether a plug of kind p facing pd fits a socket of kind s facing sd.
bool PlugFits(PlugType p, Dir pd, PlugType s, Dir sd) {
    const int pk = static_cast<int>(p), sk = static_cast<int>(s);
    // A smaller kind fits a larger socket along the same axis, cross sockets excepted: a
    // DoubleType plug facing up enters a TripleType socket facing down, but not one facing left.
    if (SameAxis(pd, sd) && s != PlugType::CrossType && pk < sk) return true;
    // From here the kinds are equal: DoubleType may be reversed, TripleType must face exactly the
    // same way, and CrossType fits at any turn.
    if (pk != sk) return false;
    switch (p) {
        case PlugType::DoubleType:
            return SameAxis(pd, sd);
        case PlugType::CrossType:
            return true;
        case PlugType::TripleType:
            return SameFacing(pd, sd);
        default:
            return false;
    }
}

}  // namespace

// World (2.7, 4.9) is square (2, 3), as 4.9 - 1.5 = 3.4. Truncation goes toward zero, so a value
// between -1 and 0 also gives 0; Check_In_Range compares world edges as well.
engine::Vector2Int BoardManager::SquareOf(engine::Vector3 world) {
    return {static_cast<int>(std::trunc(world.x - GameConstManager::tileOff.x)),
            static_cast<int>(std::trunc(world.y - GameConstManager::tileOff.y))};
}

bool BoardManager::InGrid(engine::Vector2Int sq) {
    return sq.x >= 0 && sq.y >= 0 && sq.x < GameConstManager::BoardSizeNum &&
           sq.y < GameConstManager::BoardSizeNum;
}

BlockTile& BoardManager::TopAt(engine::Vector2Int sq) const {
    if (!InGrid(sq)) {
        throw std::out_of_range("square (" + std::to_string(sq.x) + ", " + std::to_string(sq.y) +
                                ") is outside the board");
    }
    BlockTile* t = boardBlockArray[static_cast<size_t>(sq.x)][static_cast<size_t>(sq.y)].get();
    if (t == nullptr) {
        throw std::out_of_range("square (" + std::to_string(sq.x) + ", " + std::to_string(sq.y) +
                                ") holds no cell");
    }
    return *t;
}

bool BoardManager::Check_In_Range(engine::Vector2 o, engine::Vector2 e) const {
    const Level& level = *NowLevel;
    // The centre of the fixed cell on square (0, 0) is the reference, so the board reaches from
    // 0.5 before it to 6.5 past it. If r.x is 0.5, x may run from 0 to 7. Only lower edges are
    // tested for o and upper edges for e, so o must be the lower-left end of the piece.
    const engine::Vector3 r = level.blocks.at(0)->transform().position();
    if (std::isnan(o.x) || std::isnan(o.y) || std::isnan(e.x) || std::isnan(e.y)) return false;
    const bool inside = e.x <= r.x + 6.5f && static_cast<double>(r.x) - 0.5 <= o.x &&
                        static_cast<double>(r.y) - 0.5 <= o.y && e.y <= r.y + 6.5f;
    if (!inside) return false;
    // A corner exactly on the right or top outer edge would fall in column or row 7.
    return InGrid(SquareOf({o.x, o.y, 0})) && InGrid(SquareOf({e.x, e.y, 0}));
}

bool BoardManager::IsUpBlockTile(const Block& block) const {
    for (auto& h : block.blockTiles) {
        if (TopAt(SquareOf(h->transform().position())).blockType != BlockType::None) return true;
    }
    return false;
}

// One fitting plug is enough, but a single wall or plug underneath refuses the piece, even after
// an earlier cell has fitted. Empty squares and sockets that are merely covered neither help nor
// hurt, so a piece lying wholly on empty squares gets false.
bool BoardManager::Check_Is_Match(const Block& block) const {
    bool fit = false;
    for (auto& h : block.blockTiles) {
        const BlockTile& c = *h;
        const BlockTile& t = TopAt(SquareOf(c.transform().position()));
        if (t.blockType == BlockType::Wall || t.blockType == BlockType::Plug) return false;
        if (t.blockType == BlockType::None) continue;
        if (c.blockType != BlockType::Plug || t.blockType != BlockType::Slot) continue;
        if (PlugFits(c.plugType, c.curDir, t.plugType, t.curDir)) fit = true;
    }
    return fit;
}

void BoardManager::EnterTile(BlockTile& tile, int x, int y) {
    // Must be read before the grid slot is overwritten, or the cell would be linked to itself.
    BlockTile& below = TopAt({x, y});
    tile.down_BlockTile = scene().HandleOf(below);
    below.up_BlockTile = scene().HandleOf(tile);
    boardBlockArray[static_cast<size_t>(x)][static_cast<size_t>(y)] = scene().HandleOf(tile);
    tile.SetPos(true, x, y);
}

void BoardManager::EnterBlock(Block& block) {
    for (auto& h : block.blockTiles) {
        BlockTile& tile = *h;
        engine::Vector2Int sq = SquareOf(tile.transform().position());
        EnterTile(tile, sq.x, sq.y);
    }
    Draged_Block_Objets(block);
}

// Together with PopBlock this keeps blockLayer at 66 plus the number of recorded pieces: three
// placed pieces give 69.
void BoardManager::Draged_Block_Objets(Block& blockObject) {
    inputBlocks.push_back(scene().HandleOf(blockObject));
    ++blockLayer;
    if (GameManager* gm = GameManager::Instance()) {
        if (AudioController* audio = gm->audio_Controller_Object.get()) audio->PlayPlaceAudio();
    }
}

// Works from the top down: if B rests on A, lifting A first lifts B and whatever rests on B, then
// A itself. Pieces from above glide home, but moving the given piece is left to the caller. For a
// piece with no cell on the board nothing happens.
void BoardManager::RemoveBlock(Block& block) {
    bool lifted = false;
    for (auto& h : block.blockTiles) {
        BlockTile& c = *h;
        if (!c.isOnBoard) continue;
        if (BlockTile* above = c.up_BlockTile.get()) {
            Block& u = *above->belongBlock;
            for (auto& uh : u.blockTiles) {
                // The first call takes all of u's cells off the board, so the remaining passes
                // find nothing to lift.
                if (uh->isOnBoard) RemoveBlock(u);
            }
            u.Move(GameConstManager::GlideBackSeconds, u.basePosition, nullptr);
        }
        BlockTile& below = *c.down_BlockTile;
        // Clears the link so that a later lift of the lower piece does not find this cell still
        // above it.
        below.up_BlockTile.reset();
        // Has to run before SetPos(false, -1, -1), because it needs the square the cell is
        // leaving.
        boardBlockArray[static_cast<size_t>(c.onBoardPos.x)][static_cast<size_t>(c.onBoardPos.y)] =
            scene().HandleOf(below);
        c.SetPos(false, -1, -1);
        lifted = true;
    }
    if (lifted) PopBlock(block);
}

// The layer drops even if the piece is not in the list, so call this once and only for a recorded
// piece.
void BoardManager::PopBlock(Block& block) {
    --blockLayer;
    engine::Handle<Block> h = scene().HandleOf(block);
    for (auto it = inputBlocks.begin(); it != inputBlocks.end(); ++it) {
        if (*it == h) {
            inputBlocks.erase(it);
            break;
        }
    }
}

void BoardManager::Check_Board_Info(engine::Vector3 /*pos*/, Block& dragBlock) {
    completionCor_ = StartLevelRoutine(CheckBoardInfoRoutine(scene().HandleOf(dragBlock)));
}

engine::Routine BoardManager::CheckBoardInfoRoutine(engine::Handle<Block> dragBlock) {
    // Only the number of pieces is compared, not their places: with 4 in the solution, the check
    // ends here until the fourth is down.
    if (inputBlocks.size() != NowLevel->answerBlocks.size()) co_return;
    dragBlock->Fade(0, engine::Color::white());
    GameDataManager* data = GameDataManager::Instance();
    GameManager* gm = GameManager::Instance();
    // The first-game teaching ends with the second level or a later one, as levelIndex counts from
    // 0.
    if (data != nullptr && data->first_Game_b && NowLevel->levelIndex >= 1) {
        DebugHelper::Log("新手教程结束");
        if (gm != nullptr) gm->New_Player_Teach_Game_End();
    }
    if (gm != nullptr) gm->Is_Game_Paused = true;
    // Copy: the list must not change under the pulses.
    std::vector<engine::Handle<Block>> placed = inputBlocks;
    for (auto& h : placed) {
        Block& piece = *h;
        piece.Scale();
        piece.ChangeColor(BlockColorType::Current);
        co_await engine::Delay(GameConstManager::SequenceStepMillis);
    }
    if (engine::GameObject* fx = finishEff.get()) {
        fx->SetActive(true);
        if (auto* animator = fx->GetComponent<engine::Animator>()) animator->SetEnabled(true);
    }
    // Fetched again because the pulses take time, 800 ms for 4 pieces, and the earlier pointer may
    // no longer hold.
    gm = GameManager::Instance();
    if (gm != nullptr) {
        gm->To_Game_Win();
        if (AudioController* audio = gm->audio_Controller_Object.get()) audio->PlayFinishAudio();
    }
}

// The bare key only marks that the array exists; elements sit under index plus key. For k = "pos"
// and s = 2 it reads "0pos" and "1pos". A size of 0 with the key present gives an empty array, not
// nullopt.
std::optional<std::vector<float>> BoardManager::Get_Float_Array(const std::string& k, int s) {
    engine::Scene* scene = engine::Scene::Active();
    if (scene == nullptr || s < 0) return std::nullopt;
    engine::PreferenceStore& prefs = scene->platform().Preferences();
    if (!prefs.HasKey(k)) return std::nullopt;
    std::vector<float> out(static_cast<size_t>(s));
    for (int i = 0; i < s; ++i)
        out[static_cast<size_t>(i)] = prefs.GetFloat(std::to_string(i) + k);
    return out;
}

// The upper bound is left out: Rand(0, 3) draws from 0 to just under 3 and truncates to 0, 1 or 2.
int BoardManager::Rand(int min, int max) {
    const float upper = static_cast<float>(max) - 0.000001f;
    return static_cast<int>(std::trunc(engine::Random::Range(static_cast<float>(min), upper)));
}
