// LevelView: rows from the saved progress each time the screen shows.
#include "game/screens/levelselect/LevelView.h"

#include <ctime>
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "game/ads/AdsManager.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/GameConstManager.h"
#include "game/save/GameDataManager.h"
#include "game/screens/ContextManager.h"
#include "game/screens/privacy/PrivacyView.h"
#include "game/support/DebugHelper.h"

namespace {

constexpr float kScrollSeconds = 0.3f;

#ifdef PLUGBOARD_ENDLESS_ALWAYS
constexpr bool kEndlessAlways = true;
#else
constexpr bool kEndlessAlways = false;
#endif

// Today on the device's clock, in its own time zone: the daily puzzle changes at local midnight.
generator::CivilDate LocalToday() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void PlayMade(bool daily) {
    GameManager* game = GameManager::Instance();
    const GameDataManager* data = GameDataManager::Instance();
    if (game == nullptr || data == nullptr) return;
    if (daily)
        game->Start_Daily(LocalToday());
    else
        game->Start_Endless(data->endlessData.endlessStep);
    if (ContextManager* stack = Singleton<ContextManager>::Instance())
        stack->Push(std::make_unique<GameViewContext>());
}

}  // namespace

// LevelCount is the number of rows, not of levels. With 13 rows of four, index 0 gives 12 - 0 =
// 12, the bottom row, index 5 gives 11 and index 51 gives 12 - 12 = 0.
int LevelView::RowOf(int levelIndex) {
    return GameConstManager::LevelCount - 1 - levelIndex / GameConstManager::SinglePageLevelItem;
}

void LevelView::OnEnter(BaseContext&) {
    const GameDataManager* data = GameDataManager::Instance();
    const bool open = kEndlessAlways || (data != nullptr && data->AllLevelsWon());
    for (const auto* button : {&endlessBtn, &dailyBtn}) {
        if (engine::GameObject* o = button->get()) o->SetActive(open);
    }
    GenerateCells(GameConstManager::LevelCount);
    const GameManager* game = GameManager::Instance();
    if (ScrollView* list = scrollView.get(); list != nullptr && game != nullptr)
        list->JumpTo(RowOf(game->max_Unlock_Index), Alignment::Middle);
}

void LevelView::GenerateCells(int dataCount) {
    items.clear();
    for (int r = 0; r < dataCount; ++r)
        items.emplace_back(std::to_string(r), r);
    if (ScrollView* list = scrollView.get()) list->UpdateData(items);
    SelectCell();
}

void LevelView::SelectCell() {
    ScrollView* list = scrollView.get();
    const GameManager* game = GameManager::Instance();
    // An empty list has no row to move to.
    if (list == nullptr || game == nullptr || list->DataCount() == 0) return;
    list->ScrollTo(RowOf(game->now_Level_Index), kScrollSeconds, engine::Ease::InOutQuint,
                   Alignment::Lower);
}

void LevelView::UpdateData(int index) {
    ScrollView* list = scrollView.get();
    if (list == nullptr) return;
    // The rows are the same as before, but handing them over refills the cells in view, and their
    // entries then read the saved progress again.
    list->UpdateData(items);
    DebugHelper::LogFormat("To index:{0}", RowOf(index));
    list->ScrollTo(RowOf(index), kScrollSeconds, engine::Ease::InOutQuint, Alignment::Lower);
}

void LevelView::OnCancelHomeBtnClick() {
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowInterstitial();
    // The panel is switched on in place with no push, so this screen stays on top of the stack.
    if (SettingView* panel = settingView.get()) panel->gameObject().SetActive(true);
}

void LevelView::OnPrivacyPolicyBtnClick() {
    const GameConstManager* constants = GameConstManager::Instance();
    PrivacyView::ShowPolicy(scene().platform(),
                            constants != nullptr ? constants->privacyPolicyUrl : std::string());
}

void LevelView::OnEndlessBtnClick() {
    PlayMade(false);
}

void LevelView::OnDailyBtnClick() {
    PlayMade(true);
}
