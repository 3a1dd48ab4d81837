// GameView: the controls by level and state, the buttons, and the game events while on top.
#include "game/screens/game/GameView.h"

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/anim/SkeletonAnimation.h"
#include "engine/core/Scene.h"
#include "engine/platform/Platform.h"
#include "game/ads/AdsManager.h"
#include "game/audio/AudioController.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/BoardManager.h"
#include "game/puzzle/GameConstManager.h"
#include "game/save/GameDataManager.h"
#include "game/screens/ContextManager.h"
#include "game/screens/privacy/PrivacyView.h"
#include "game/support/DebugHelper.h"
#include "game/support/Tool.h"

namespace {

// The first levels give the hint without a video.
constexpr int kFreeHintLevels = 3;

// An unset handle or one whose object is gone is skipped, so callers need no check of their own.
void Show(const engine::Handle<engine::GameObject>& h, bool on) {
    if (engine::GameObject* o = h.get()) o->SetActive(on);
}

// Switches the whole object that carries the component. A handle to a game object fits both
// overloads, and the plain function above is then preferred.
template <class T>
void Show(const engine::Handle<T>& h, bool on) {
    if (T* c = h.get()) c->gameObject().SetActive(on);
}

void ShowInterstitial() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitial();
}

void PlayClick() {
    GameManager* game = GameManager::Instance();
    if (game == nullptr) return;
    if (AudioController* click = game->audio_Controller_Object.get()) click->PlayButtonClickAudio();
}

// Without the constants the answer is no, and the callers then leave the interstitial out.
bool CheckProbability() {
    const GameConstManager* constants = GameConstManager::Instance();
    return constants != nullptr && constants->CheckProbability(true);
}

}  // namespace

void GameView::OnEnter(BaseContext& context) {
    // OnPause leaves the settings panel as it was, so one left open is closed here before the
    // screen is used again.
    Show(settingView, false);
    Subscribe(true);
    InitUI();
    BaseView::OnEnter(context);
}

void GameView::OnExit(BaseContext& context) {
    BaseView::OnExit(context);
}

void GameView::OnPause(BaseContext& context) {
    Subscribe(false);
    // A hint owed to the level in play goes with it: the screen only pauses to leave it.
    hintOwed_ = false;
    BaseView::OnPause(context);
}

void GameView::OnResume(BaseContext& context) {
    BaseView::OnResume(context);
}

// Adding and removing share one table, so a new event needs just one row to be handled both ways.
// OnEnter switches the set on and OnPause switches it off. Removal passes a newly made Listener
// for the same object and handler, not the one that was added.
void GameView::Subscribe(bool on) {
    using Handler = void (GameView::*)(const EventArgs&);
    const std::pair<const std::string*, Handler> events[] = {
        {&GameConstManager::gameOver, &GameView::OnGameOver},
        {&GameConstManager::teachEnd, &GameView::OnTeachEnd},
        {&GameConstManager::gameWin, &GameView::OnGameWin},
        {&GameConstManager::OnRewardedAdFailedEvent, &GameView::OnRewardedAdFaield},
        {&GameConstManager::OnRewardedAdSuccessEvent, &GameView::OnRewadedAdSuccess},
    };
    for (const auto& [name, handler] : events) {
        if (on)
            EventManager::Add_Listener(*name, Listener::Of(this, handler));
        else
            EventManager::Remove_Listener(*name, Listener::Of(this, handler));
    }
}

namespace {

// Whether the hint in play is given without a video: only on the first shipped levels.
bool FreeHintNow() {
    const GameManager* game = GameManager::Instance();
    return game != nullptr && game->madeLevel() == nullptr &&
           game->now_Level_Index < kFreeHintLevels;
}

}  // namespace

void GameView::InitUI() {
    const GameManager* game = GameManager::Instance();
    const MadeLevel* made = game != nullptr ? game->madeLevel() : nullptr;
    const int index = game != nullptr ? game->now_Level_Index : 0;
    int shown = index + 1;
    std::string word = "Level", seed, date;
    if (made != nullptr) {
        const bool daily = made->mode == PlayMode::Daily;
        shown = daily ? made->date.day : made->step;
        word = daily ? "Daily" : "Endless";
        seed = generator::SeedText(made->level.seed);
        if (daily) date = generator::DateText(made->date);
    }
    if (engine::RichLabel* label = levelText.get()) label->text = Tool::GetText(shown);
    if (engine::Label* label = levelWord.get()) label->text = word;
    if (engine::Label* label = dateText.get()) label->text = date;
    if (engine::Label* label = seedText.get()) {
        label->text = seed;
        if (engine::Transform* line = label->transform().parent())
            line->gameObject().SetActive(made != nullptr);
    }

    Show(resetBtn, true);
    Show(settingBtn, true);
    Show(nextBtn, false);
    Show(eff1, false);
    Show(eff2, false);

    const GameDataManager* data = GameDataManager::Instance();
    if (data != nullptr && data->first_Game_b && made == nullptr) {
        Show(settingBtn, false);
        Show(HintBtn, false);
    } else {
        Show(HintBtn, true);
    }
    Show(FreeHint, FreeHintNow());
    Show(AdHint, !FreeHintNow());

    hintOwed_ = false;
    BoardManager* board = BoardManager::Instance();
    if (board != nullptr) {
        for (const auto& decoration : board->BoardAnimations)
            Show(decoration, false);
    }
    if (auto* animator = gameObject().GetComponent<engine::Animator>()) animator->SetEnabled(false);

    if (board == nullptr || board->BoardAnimations.empty()) return;
    const std::size_t pick = static_cast<std::size_t>(((shown - 1) / 5) % 5);
    if (pick >= board->BoardAnimations.size()) return;
    if (engine::GameObject* decoration = board->BoardAnimations[pick].get()) {
        decoration->SetActive(true);
        if (auto* skeleton = decoration->GetComponent<engine::SkeletonAnimation>())
            skeleton->SetAnimation(0, "idle", true);
    }
}

void GameView::OnGameOver(const EventArgs&) {
    DebugHelper::Log("Game Over");
}

void GameView::OnTeachEnd(const EventArgs&) {
    Show(settingBtn, true);
}

void GameView::OnGameWin(const EventArgs&) {
    Show(resetBtn, false);
    Show(settingBtn, false);
    Show(nextBtn, true);
    if (CheckProbability()) ShowInterstitial();
    if (auto* animator = gameObject().GetComponent<engine::Animator>()) animator->SetEnabled(true);
}

// Serves both the reward event and a free hint, which OnHintBtnClick passes straight here. With no
// level in play a hint that cannot be given is dropped, not owed.
void GameView::OnRewadedAdSuccess(const EventArgs&) {
    if (GameManager* game = GameManager::Instance()) game->Is_Show_Rewarde_Ads = true;
    BoardManager* board = BoardManager::Instance();
    if (board == nullptr) return;
    // A reward is paid for: if the board is busy now, the hint follows once it is free.
    if (board->CanGiveHint())
        board->GetHint();
    else
        hintOwed_ = board->LevelInPlay() != nullptr;
}

void GameView::OnRewardedAdFaield(const EventArgs&) {
    if (GameManager* game = GameManager::Instance()) game->Is_Show_Rewarde_Ads = false;
}

// Settles an owed hint, checking again on each update. The debt ends in one of two ways: the level
// is over and it is dropped, or the board can take a hint and gets it.
void GameView::Update() {
    if (!hintOwed_) return;
    BoardManager* board = BoardManager::Instance();
    const GameManager* game = GameManager::Instance();
    if (board == nullptr || board->LevelInPlay() == nullptr ||
        (game != nullptr && game->Is_Game_Over)) {
        hintOwed_ = false;  // the level it was for is over
        return;
    }
    if (!board->CanGiveHint()) return;
    // Cleared before the call, so one reward gives one hint.
    hintOwed_ = false;
    board->GetHint();
}

void GameView::OnSettingButongClick() {
    ShowInterstitial();
    PlayClick();
    Show(settingView, true);
}

// Also the way out after the last playable level, through OnNextLevelBtnClick. The push pauses
// this screen, which ends its subscriptions and drops an owed hint.
void GameView::OnCancelBtnClick() {
    if (GameManager* game = GameManager::Instance()) game->Now_To_Home();
    if (CheckProbability()) ShowInterstitial();
    if (ContextManager* stack = Singleton<ContextManager>::Instance())
        stack->Push(std::make_unique<LevelViewContext>());
    PlayClick();
}

// Takes back one piece, the last in inputBlocks, and leaves the rest of the level as it is.
void GameView::OnResetBtnClick() {
    ShowInterstitial();
    BoardManager* board = BoardManager::Instance();
    if (board == nullptr || board->inputBlocks.empty()) return;
    // Once the completion check (or the hint) runs, the pieces belong to it: taking one back
    // would let the level be won with a piece in the tray.
    if (board->IsSequenceRunning()) return;
    Block* piece = board->inputBlocks.back().get();
    if (piece == nullptr) return;
    // The piece leaves the tray's list before it glides to its base position. It is used again on
    // the next line, so RemoveBlock must leave the object alive.
    board->RemoveBlock(*piece);
    piece->Move(GameConstManager::GlideBackSeconds, piece->basePosition, nullptr);
}

void GameView::OnHintBtnClick() {
    // The button stays idle while the board would refuse the hint, so no video is spent on it.
    BoardManager* board = BoardManager::Instance();
    if (board == nullptr || !board->CanGiveHint()) return;
    if (FreeHintNow()) {
        OnRewadedAdSuccess({});
        return;
    }
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowRewardedAd(nullptr);
}

void GameView::OnPrivacyPolicyBtnClick() {
    const GameConstManager* constants = GameConstManager::Instance();
    PrivacyView::ShowPolicy(scene().platform(),
                            constants != nullptr ? constants->privacyPolicyUrl : std::string());
}

void GameView::OnNextLevelBtnClick() {
    GameManager* game = GameManager::Instance();
    if (game == nullptr) return;
    // The last level that can be played ends the run of levels, and the daily puzzle is one a
    // day: back to the level select. Endless goes on to its next step.
    const PlayMode mode = game->playMode();
    if (mode == PlayMode::Daily ||
        (mode == PlayMode::Levels && game->now_Level_Index >= game->LastPlayableLevelIndex())) {
        OnCancelBtnClick();
        return;
    }
    game->To_Next_Level();
    InitUI();
}
