// The settings panel: the pause it holds, the switch looks, what the switches mute, Home and
// Reset.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSourceComponent.h"
#include "engine/platform/headless/MemoryPreferenceStore.h"
#include "game/audio/AudioManager.h"
#include "game/screens/settings/SettingView.h"
#include "tests/support/GameHarness.h"

namespace {

// Builds the panel by hand on the harness scene, with just an Animator and the SettingView wired
// to it, and calls the button handlers directly instead of tapping.
class SettingViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        h.Start();
        engine::GameObject& panel = h.scene->CreateGameObject("SettingView");
        // Hidden before the view is added, so the panel holds no pause until a test calls Show.
        panel.SetActive(false);
        animator = &panel.AddComponent<engine::Animator>();
        view = &panel.AddComponent<SettingView>();
        view->settingAnimator = h.scene->HandleOf(*animator);
        h.Frames(1);
    }
    void Show() { view->gameObject().SetActive(true); }
    bool Shown() const { return view->gameObject().activeSelf(); }
    engine::AudioSourceComponent& Source(const std::string& use) {
        return *AudioManager::Instance()->audioObjectDic.at(use);
    }
    // Plays the level in play to the end of its opening sequence.
    void StartLevel(int index) {
        // The level is chosen first, since Now_Game_Start starts the one this index names. The
        // 1000 ms that follow outlast the opening sequence, so its pause is gone when the helper
        // returns.
        h.game().now_Level_Index = index;
        h.game().Now_Game_Start(true);
        h.Millis(1000);
    }

    testsupport::GameHarness h;
    engine::Animator* animator = nullptr;
    SettingView* view = nullptr;
};

TEST_F(SettingViewTest, ShowingPausesAndPlaysTheSwitchesAsTheyStand) {
    // The two settings differ so that a mix-up of the animator layers would show: layer 1 carries
    // the sound switch and layer 2 the music switch.
    h.saved().nowGameSetting.soundState = false;
    h.saved().nowGameSetting.bgmState = true;
    StartLevel(0);
    // Makes sure that the pause seen after Show is the panel's own and not left over from the
    // opening sequence.
    ASSERT_FALSE(h.game().Is_Game_Paused);
    Show();
    EXPECT_TRUE(h.game().Is_Game_Paused) << "touches on the board are ignored";
    EXPECT_EQ(animator->currentState(1), "SoundIsClose");
    EXPECT_EQ(animator->currentState(2), "BgmIsOpen");
    view->CloseBtnClick();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(h.game().Is_Game_Paused);
}

TEST_F(SettingViewTest, SwitchesFlipTheSettingsMuteTheRightSourcesAndSaveAtOnce) {
    StartLevel(0);
    Show();
    // The cast relies on the harness platform keeping its preferences in a MemoryPreferenceStore,
    // which also counts the saves.
    auto& store = static_cast<engine::MemoryPreferenceStore&>(h.platform.Preferences());
    // Counted from here, because starting the level may already have saved something.
    const int saves = store.saves();
    view->SoundBtnClick();
    EXPECT_EQ(store.saves(), saves + 1);
    EXPECT_EQ(store.GetString(GameDataManager::GAMESETTINGJSON),
              "{\"soundState\":false,\"bgmState\":true}");
    EXPECT_FALSE(h.saved().nowGameSetting.soundState);
    // A click plays a change state such as "CloseSound", while showing the panel plays a resting
    // state such as "SoundIsClose".
    EXPECT_EQ(animator->currentState(1), "CloseSound");
    // "Place" stands for the sound effects and "BGM" for the music; each switch must mute its own
    // kind and leave the other alone.
    EXPECT_TRUE(Source("Place").mute());
    EXPECT_FALSE(Source("BGM").mute()) << "the music is not an effect";
    view->SoundBtnClick();
    EXPECT_EQ(animator->currentState(1), "OpenSound");
    EXPECT_FALSE(Source("Place").mute());

    view->BgmBtnClik();
    EXPECT_EQ(store.GetString(GameDataManager::GAMESETTINGJSON),
              "{\"soundState\":true,\"bgmState\":false}");
    EXPECT_FALSE(h.saved().nowGameSetting.bgmState);
    EXPECT_EQ(animator->currentState(2), "CloseBgm");
    EXPECT_TRUE(Source("BGM").mute());
    EXPECT_FALSE(Source("Place").mute());
    view->BgmBtnClik();
    EXPECT_EQ(animator->currentState(2), "OpenBgm");
    EXPECT_FALSE(Source("BGM").mute());
    // Two sound clicks and two music clicks make four saves; showing the panel must add none.
    EXPECT_EQ(store.saves(), saves + 4) << "one save for each switch change";
    EXPECT_EQ(store.GetString(GameDataManager::GAMESETTINGJSON),
              "{\"soundState\":true,\"bgmState\":true}");
}

// A panel shown while the opening sequence holds the pause gives back only its own pause: closed
// mid-sequence, the tray stays locked until the sequence ends.
TEST_F(SettingViewTest, ClosingDuringTheOpeningSequenceKeepsTheSequencesPause) {
    h.game().now_Level_Index = 0;
    h.game().Now_Game_Start(true);
    // Two frames are far less than the sequence needs, so it is still running when the panel
    // opens.
    h.Frames(2);
    ASSERT_TRUE(h.game().Is_Game_Paused) << "the opening sequence holds the pause";
    Show();
    view->CloseBtnClick();
    // Both the panel and the sequence held the pause, so the game stays paused while one holder
    // remains.
    EXPECT_TRUE(h.game().Is_Game_Paused);
    h.Millis(1000);
    EXPECT_FALSE(h.game().Is_Game_Paused) << "the sequence gives it back when it ends";
}

TEST_F(SettingViewTest, HomeClearsTheBoardAndResetRestartsTheLevel) {
    StartLevel(1);
    Show();
    view->HomeBtnClick();
    EXPECT_FALSE(Shown());
    EXPECT_FALSE(h.game().Is_Game_Paused);
    // The board is looked at a frame after the click, not at once.
    h.Frames(1);
    EXPECT_EQ(h.board().LevelInPlay(), nullptr) << "the board is cleared";

    StartLevel(1);
    ASSERT_NE(h.board().LevelInPlay(), nullptr);
    // Copied as a number before the reset, so the comparison below does not depend on the old
    // level object still existing.
    const std::size_t pieces = h.board().LevelInPlay()->answerBlocks.size();
    // Rules out a comparison of zero with zero, which would pass without showing that the pieces
    // came back.
    ASSERT_GT(pieces, 0u);
    Show();
    view->ResetBtnClick();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(h.game().now_Level_Index, 1);
    // Reset plays the opening sequence again, so the pause is checked only after it has had time
    // to end.
    h.Millis(1000);
    ASSERT_NE(h.board().LevelInPlay(), nullptr);
    EXPECT_EQ(h.board().LevelInPlay()->levelIndex, 1);
    EXPECT_EQ(h.board().LevelInPlay()->answerBlocks.size(), pieces);
    EXPECT_TRUE(h.board().inputBlocks.empty()) << "every piece is back in the tray";
    EXPECT_FALSE(h.game().Is_Game_Paused);
}

}  // namespace
