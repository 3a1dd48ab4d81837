// FinishEff: the board character switches to "end" and the effect hides itself.
#include "game/effects/FinishEff.h"

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/BoardManager.h"

void FinishEff::Awake() {
    if (auto* animator = gameObject().GetComponent<engine::Animator>()) {
        // The clip's name and the number are ignored, so the end of whichever clip this animator
        // plays counts as the finish.
        animator->onClipEnd = [this](const std::string&, int) { OnFinish(); };
    }
}

void FinishEff::OnFinish() {
    BoardManager* board = BoardManager::Instance();
    GameManager* game = GameManager::Instance();
    if (board != nullptr && game != nullptr && !board->BoardAnimations.empty()) {
        // Five levels share a character and the characters repeat after 25 levels: index 7 gives
        // entry 1, index 24 gives 4, index 25 gives 0 again.
        const std::size_t entry = static_cast<std::size_t>((game->now_Level_Index / 5) % 5);
        if (engine::GameObject* character = board->BoardAnimations.at(entry).get()) {
            if (auto* skeleton = character->GetComponent<engine::SkeletonAnimation>()) {
                skeleton->SetAnimation(0, "end", true);
            }
        }
    }
    // Runs even when no character was found.
    gameObject().SetActive(false);
}
