// SettingView: the pause while shown, the switch states, and the three buttons.
#include "game/screens/settings/SettingView.h"

#include <memory>

#include "engine/core/GameObject.h"
#include "game/ads/AdsManager.h"
#include "game/audio/AudioController.h"
#include "game/audio/AudioManager.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/GameConstManager.h"
#include "game/save/GameDataManager.h"
#include "game/screens/BaseContext.h"
#include "game/screens/ContextManager.h"

namespace {

// Runs the settings panel: showing it takes the pause and sets both switches from the stored
// settings, and hiding it gives the pause back through OnExit. Home and Reset change the game
// through GameManager, push the matching screen context and may end with an interstitial. The two
// switches flip a stored setting, then bring the animation and the audio in line with it. Each
// manager is checked before use, so a missing one skips only the steps that need it.
void PushScreen(std::unique_ptr<BaseContext> context) {
    if (ContextManager* stack = Singleton<ContextManager>::Instance())
        stack->Push(std::move(context));
}

}  // namespace

void SettingView::OnEnter() {
    if (GameManager* game = GameManager::Instance()) {
        ownsPause_ = !game->Is_Game_Paused;
        game->Is_Game_Paused = true;
    }
    ViewInit();
}

void SettingView::OnExit() {
    GameManager* game = GameManager::Instance();
    if (game != nullptr && ownsPause_) game->Is_Game_Paused = false;
    // Reset so that a second exit without an enter between cannot lift a pause held by something
    // else.
    ownsPause_ = false;
}

void SettingView::ViewInit() {
    const GameDataManager* data = GameDataManager::Instance();
    if (data == nullptr) return;
    // These states show how the switches stand when the panel appears; a click plays OpenSound or
    // CloseSound instead.
    Play(data->nowGameSetting.soundState ? "SoundIsOpen" : "SoundIsClose", 1);
    Play(data->nowGameSetting.bgmState ? "BgmIsOpen" : "BgmIsClose", 2);
}

void SettingView::CloseBtnClick() {
    Hide();
    PlayClick();
}

void SettingView::HomeBtnClick() {
    if (GameManager* game = GameManager::Instance()) game->Now_To_Home();
    PushScreen(std::make_unique<LevelViewContext>());
    Hide();
    PlayClick();
    if (GameConstManager* constants = GameConstManager::Instance();
        constants != nullptr && constants->CheckProbability(true))
        if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitial();
}

void SettingView::ResetBtnClick() {
    // Hidden first, so this panel's pause is released before the restart runs and OnExit cannot
    // undo a pause state the restart sets.
    Hide();
    if (GameManager* game = GameManager::Instance()) game->Now_Game_Restart();
    PlayClick();
    PushScreen(std::make_unique<GameViewContext>());
    if (GameConstManager* constants = GameConstManager::Instance();
        constants != nullptr && constants->CheckProbability(true))
        if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitial();
}

void SettingView::SoundBtnClick() {
    GameDataManager* data = GameDataManager::Instance();
    if (data == nullptr) return;
    // A reference into the stored settings, so the flip is already in place when the save runs.
    // Without levelDatas the save is skipped, but the switch and the audio still change.
    bool& on = data->nowGameSetting.soundState;
    on = !on;
    // Stored at once, as a pause would: the player may leave by killing the app.
    if (data->levelDatas) data->Start_Save_All_Game_Data();
    Play(on ? "OpenSound" : "CloseSound", 1);
    if (AudioManager* audio = AudioManager::Instance()) audio->SetAudioObjectState(on);
}

void SettingView::BgmBtnClik() {
    GameDataManager* data = GameDataManager::Instance();
    if (data == nullptr) return;
    bool& on = data->nowGameSetting.bgmState;
    on = !on;
    // Stored at once, as a pause would: the player may leave by killing the app.
    if (data->levelDatas) data->Start_Save_All_Game_Data();
    Play(on ? "OpenBgm" : "CloseBgm", 2);
    if (AudioManager* audio = AudioManager::Instance()) audio->SetBgmObjectState(on);
}

void SettingView::Hide() {
    gameObject().SetActive(false);
}

void SettingView::PlayClick() {
    GameManager* game = GameManager::Instance();
    if (game == nullptr) return;
    if (AudioController* click = game->audio_Controller_Object.get()) click->PlayButtonClickAudio();
}

void SettingView::Play(const char* state, int layer) {
    // Without an animator only the switch's look is lost; the callers' setting and audio changes
    // do not depend on it.
    if (engine::Animator* a = settingAnimator.get()) a->Play(state, layer);
}
