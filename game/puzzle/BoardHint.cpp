// BoardManager's hint: the correct prefix stays, the rest is lifted, the remaining pieces fly
// to their solution places.
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "game/flow/GameManager.h"
#include "game/input/InputManager.h"
#include "game/puzzle/BoardManager.h"
#include "game/support/DebugHelper.h"

namespace {

// Runs the hint as a routine that GetHint starts once CanGiveHint agrees. HintRoutine compares the
// placed pieces with the solution in order, sends the first mismatch and all after it back to the
// tray, then places the remaining solution pieces one per step and declares the win. Its handle is
// kept in hintCor_, so IsSequenceRunning refuses a second hint while one plays.
bool WholeTurns(float degrees) {
    return std::fmod(degrees, 360.0f) == 0;
}

}  // namespace

bool BoardManager::IsSequenceRunning() const {
    const engine::Scheduler& s = scene().scheduler();
    return s.IsRunning(openingCor_) || s.IsRunning(completionCor_) || s.IsRunning(hintCor_);
}

bool BoardManager::CanGiveHint() const {
    const GameManager* game = GameManager::Instance();
    return LevelInPlay() != nullptr && !IsSequenceRunning() &&
           (game == nullptr || !game->Is_Game_Over);
}

bool BoardManager::GetHint() {
    if (!CanGiveHint()) {
        DebugHelper::LogWarning("hint refused: the board is busy or the level is over");
        return false;
    }
    hintCor_ = StartLevelRoutine(HintRoutine());
    return true;
}

engine::Routine BoardManager::HintRoutine() {
    if (GameManager* game = GameManager::Instance()) game->Is_Game_Paused = true;
    // A piece in the player's hand goes home first, so its return glide cannot later pull a
    // piece the hint has entered away from its squares.
    if (InputManager* input = InputManager::Instance()) input->ResetBlock();
    // The routine is bound to this level, so the reference holds across its waits.
    Level& level = *NowLevel;

    // Becomes the index of the first solution piece still to place. With three pieces placed, a
    // mismatch at the third leaves 2, while three matches give 3; with none placed it stays -1 and
    // is set to 0 below. Order counts: a piece in its right place but entered at another index is
    // a mismatch.
    int k = -1;
    for (std::size_t i = 0; i < inputBlocks.size(); ++i) {
        k = static_cast<int>(i);
        Block& placed = *inputBlocks[i];
        const engine::Vector3 p = placed.transform().localPosition();
        if (!(inputBlocks[i] == level.answerBlocks.at(i)) ||
            !WholeTurns(placed.transform().localEulerZ() - level.answerDirection.at(i)) ||
            p.x != level.answerPosition.at(i).x || p.y != level.answerPosition.at(i).y) {
            break;
        }
        k = static_cast<int>(i) + 1;
    }
    if (k >= 0) {
        // k stays fixed here: the loop relies on RemoveBlock shortening inputBlocks until its size
        // is k.
        while (static_cast<std::size_t>(k) < inputBlocks.size()) {
            Block& lifted = *inputBlocks[static_cast<std::size_t>(k)];
            RemoveBlock(lifted);
            lifted.Move(GameConstManager::GlideBackSeconds, lifted.basePosition, nullptr);
        }
    } else {
        k = 0;
    }

    while (static_cast<std::size_t>(k) < level.answerBlocks.size()) {
        const auto idx = static_cast<std::size_t>(k);
        Block& piece = *level.answerBlocks[idx];
        const float angle = level.answerDirection.at(idx);
        const engine::Vector2 place = level.answerPosition.at(idx);
        // Rolling goes clockwise, so from 0 to 90 degrees takes three turns: 270, 180, 90. The
        // limit ends the loop for an angle that quarter turns cannot reach.
        for (int turns = 0; turns < 10; ++turns) {
            if (WholeTurns(angle - std::fmod(piece.transform().localEulerZ(), 360.0f))) break;
            piece.RollingBlock();
        }
        const engine::Vector3 target{place.x, place.y, -1};
        // The piece is put on its solution place at full scale first, because each cell's square
        // is worked out from where the cell stands.
        piece.SetPosNow(target);
        piece.transform().SetLocalScale(engine::Vector3::one());
        if (engine::GameObject* g = piece.groupShow.get()) {
            if (auto* group = g->GetComponent<engine::SortingGroup>())
                group->sortingOrder = blockLayer;
        }
        for (auto& h : piece.blockTiles) {
            BlockTile& cell = *h;
            const engine::Vector2Int sq = SquareOf(cell.transform().position());
            EnterTile(cell, sq.x, sq.y);
        }
        // Back to the tray place so that the glide starts there; the cells were entered already,
        // and this moves the transform alone. No wait lies between, so the jump happens within one
        // step of the routine.
        piece.SetPosNow(piece.basePosition);
        piece.transform().SetLocalScale(engine::Vector3::one());
        piece.Move(GameConstManager::SnapSeconds, target, nullptr);
        Draged_Block_Objets(piece);
        ++k;
        // Raised per piece, so a later piece gets a higher sortingOrder.
        ++blockLayer;
        co_await engine::Delay(GameConstManager::SequenceStepMillis);
    }
    if (engine::GameObject* fx = finishEff.get()) {
        fx->SetActive(true);
        if (auto* animator = fx->GetComponent<engine::Animator>()) animator->SetEnabled(true);
    }
    co_await engine::Delay(GameConstManager::SequenceStepMillis);
    // Looked up again because the routine has waited since the first lookup.
    if (GameManager* game = GameManager::Instance()) game->To_Game_Win();
}
