// The page's view of the game, from the game's own managers.
#include "app/web/WebState.h"

#include "engine/platform/StandInAdSdk.h"
#include "game/ads/AdsManager.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/BoardManager.h"
#include "game/save/GameDataManager.h"
#include "game/screens/BaseContext.h"
#include "game/screens/ContextManager.h"

namespace web {

nlohmann::ordered_json StateJson(app::GameApp& game, int presented, int syncs,
                                 const std::deque<double>& tickMs) {
    using json = nlohmann::ordered_json;
    json out;
    out["frame"] = game.scene().frameCount();
    out["time"] = game.scene().time();
    out["screen"] = {{"width", game.platform().ScreenWidth()},
                     {"height", game.platform().ScreenHeight()}};
    const ContextManager* stack = Singleton<ContextManager>::Instance();
    const BaseContext* top = stack != nullptr ? stack->PeekOrNull() : nullptr;
    out["top"] = top != nullptr ? json(top->ViewType().Name) : json(nullptr);
    const GameManager* manager = GameManager::Instance();
    out["now_Level_Index"] = manager ? json(manager->now_Level_Index) : json(nullptr);
    out["Is_Game_Over"] = manager ? json(manager->Is_Game_Over) : json(nullptr);
    const BoardManager* board = BoardManager::Instance();
    out["levelInPlay"] = board != nullptr && board->NowLevel.get() != nullptr;
    json progress = nullptr;
    if (const GameDataManager* data = GameDataManager::Instance();
        data != nullptr && data->levelDatas != nullptr) {
        json unlocked = json::array();
        for (const LevelData& d : data->levelDatas->levelDataList) {
            if (d.unlock) unlocked.push_back(d.levelIndex);
        }
        progress = {{"unlocked", unlocked}, {"nowLevelIndex", data->GetNowLevelIndex()}};
    }
    out["progress"] = progress;
    const GameDataManager* data = GameDataManager::Instance();
    out["settings"] = data == nullptr ? json(nullptr)
                                      : json{{"soundState", data->nowGameSetting.soundState},
                                             {"bgmState", data->nowGameSetting.bgmState}};
    json ads = nullptr;
    if (const auto* sdk = dynamic_cast<const engine::StandInAdSdk*>(&game.platform().Ads())) {
        const engine::StandInAdSdk::Counts n = sdk->counts();
        json card = nullptr;
        if (const std::optional<engine::StandInAdSdk::Card> c = sdk->Current()) {
            card = {{"kind",
                     c->kind == engine::StandInAdSdk::Kind::Rewarded ? "rewarded" : "interstitial"},
                    {"closable", c->closable}};
        }
        ads = {{"mode", sdk->settings().name},
               {"requests",
                {{"interstitial", n.interstitialRequests}, {"rewarded", n.rewardedRequests}}},
               {"shows", n.shows},
               {"rewards", n.rewards},
               {"card", card}};
        const AdsManager* manager = AdsManager::Instance();
        ads["gate"] = manager == nullptr ? json(nullptr)
                                         : json(manager->isShowInterstitialAd ? "open" : "locked");
    }
    out["ads"] = ads;
    out["presented"] = presented;
    out["syncs"] = syncs;
    out["tickMs"] = tickMs;
    return out;
}

}  // namespace web
