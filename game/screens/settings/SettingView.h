// The settings panel: sound and music switches, close, Home and Reset. A child panel of the game
// and level-select screens; the game is paused for input while it shows.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

class SettingView : public engine::Component {
public:
    // Plays the switch looks: layer 1 the sound switch, layer 2 the music switch.
    engine::Handle<engine::Animator> settingAnimator;

    void OnEnable() override { OnEnter(); }
    void OnDisable() override { OnExit(); }

    // Pauses the game for input and shows the switches as they stand.
    void OnEnter();
    // Gives back the pause, if the panel set it.
    void OnExit();
    void ViewInit();

    void CloseBtnClick();
    void HomeBtnClick();
    void ResetBtnClick();
    void SoundBtnClick();
    void BgmBtnClik();

private:
    void Hide();
    void PlayClick();
    void Play(const char* state, int layer);

    // Only the pause the panel set itself is given back on hiding: a board sequence (the opening,
    // the hint) that already held it keeps it, so no piece can be taken mid-sequence.
    bool ownsPause_ = false;
};
