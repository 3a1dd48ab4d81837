// The board characters are built from the shipped skeletons.
#include <gtest/gtest.h>

#include <string>

#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/GameObject.h"
#include "game/effects/FinishEff.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/BoardManager.h"
#include "scene/GameScene.h"
#include "tests/support/GameHarness.h"

namespace {

// Checks first that each character is wired to the skeleton and sprite of its own index, then that
// the finish effect really moves one of them. It needs the shipped assets, so the harness is given
// their folder.
TEST(CharacterSkeletonTest, EachBoardCharacterAnimatesItsOwnSkeleton) {
    testsupport::GameHarness h(PLUGBOARD_ASSETS_DIR);
    h.Start();
    // Fatal, because the loop indexes all five entries.
    ASSERT_EQ(h.board().BoardAnimations.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        auto* skeleton = h.board()
                             .BoardAnimations[static_cast<std::size_t>(i)]
                             ->GetComponent<engine::SkeletonAnimation>();
        ASSERT_NE(skeleton, nullptr);
        ASSERT_NE(skeleton->skeletonData(), nullptr);
        // For i = 2 the skeleton must be "character_2" and the body sprite "character/2", so two
        // swapped characters would fail here.
        EXPECT_EQ(skeleton->skeletonData()->name, "character_" + std::to_string(i));
        ASSERT_NE(skeleton->FindBone("body"), nullptr);
        auto* body =
            skeleton->FindBone("body")->GetComponentInChildren<engine::SpriteRenderer>(true);
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->sprite.name, "character/" + std::to_string(i));
    }
    // The finish switches the group's character to its real "end", which moves the body.
    h.board().finishEff->SetActive(true);
    h.board().finishEff->GetComponent<FinishEff>()->OnFinish();
    engine::GameObject& character = *h.board().BoardAnimations[0];
    character.SetActive(true);
    auto* skeleton = character.GetComponent<engine::SkeletonAnimation>();
    ASSERT_NE(skeleton->state().GetCurrent(0), nullptr);
    // Compared by address: the track must play the animation object held by this skeleton's own
    // data.
    EXPECT_EQ(&skeleton->state().GetCurrent(0)->animation(),
              skeleton->skeletonData()->FindAnimation("end"));
    // Read before time advances, so it is the height the movement is measured from.
    const float restY = skeleton->FindBone("body")->transform().localPosition().y;
    h.Millis(450);
    // The margin of 0.2 asks for a visible rise, not a rounding difference.
    EXPECT_GT(skeleton->FindBone("body")->transform().localPosition().y, restY + 0.2f);
}

}  // namespace
