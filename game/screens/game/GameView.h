// The game screen: the level number and the controls over the board (undo, home, settings, hint,
// next), the win presentation, and the game events that switch them while it is on top.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RichLabel.h"
#include "game/screens/BaseView.h"
#include "game/support/EventManager.h"

class GameView : public BaseView {
public:
    // Set by the template; the screen never assigns them.
    engine::Handle<engine::Button> resetBtn;
    engine::Handle<engine::Button> cancelBtn;
    engine::Handle<engine::GameObject> settingView;
    engine::Handle<engine::Button> settingBtn;
    engine::Handle<engine::RichLabel> levelText;
    // "Level" over the number, or what a made level is ("Endless", "Daily").
    engine::Handle<engine::Label> levelWord;
    // A made level's seed (and the daily's date), so two players can tell they share a puzzle;
    // both under a parent that shows only for made levels.
    engine::Handle<engine::Label> seedText;
    engine::Handle<engine::Label> dateText;
    engine::Handle<engine::GameObject> FreeHint;
    engine::Handle<engine::GameObject> AdHint;
    engine::Handle<engine::GameObject> HintBtn;
    engine::Handle<engine::GameObject> nextBtn;
    engine::Handle<engine::GameObject> eff1;
    engine::Handle<engine::GameObject> eff2;

    // Subscribes to the five game events, then sets the controls up for the level.
    void OnEnter(BaseContext& context) override;
    void OnExit(BaseContext& context) override;
    // Unsubscribes the five; the settings panel stays as it is.
    void OnPause(BaseContext& context) override;
    void OnResume(BaseContext& context) override;

    void OnGameOver(const EventArgs& args);
    void OnTeachEnd(const EventArgs& args);
    void OnGameWin(const EventArgs& args);
    void OnRewadedAdSuccess(const EventArgs& args);
    void OnRewardedAdFaield(const EventArgs& args);

    void OnSettingButongClick();
    void OnCancelBtnClick();
    void OnResetBtnClick();
    void OnHintBtnClick();
    void OnPrivacyPolicyBtnClick();
    void OnNextLevelBtnClick();

    // A paid hint the board could not give yet (it was busy when the reward came).
    bool HintOwed() const { return hintOwed_; }

protected:
    // Gives an owed hint as soon as the board takes one.
    void Update() override;

private:
    void InitUI();
    void Subscribe(bool on);

    bool hintOwed_ = false;
};
