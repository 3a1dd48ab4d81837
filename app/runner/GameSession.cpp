// GameSession: start-up on the headless platform, fixed-step frames, orderly end, event record.
#include "app/runner/GameSession.h"

#include <stdexcept>

#include "engine/platform/desktop/JsonFilePreferenceStore.h"
#include "game/puzzle/GameConstManager.h"

namespace runner {

engine::Vector2 ScriptToGame(engine::Vector2 p, int screenHeight) {
    return {p.x, static_cast<float>(screenHeight) - p.y};
}

engine::Vector2 GameToScript(engine::Vector2 p, int screenHeight) {
    return ScriptToGame(p, screenHeight);
}

GameSession::GameSession(SessionOptions options)
    : options_(std::move(options)), platform_(options_.assetsDir) {
    if (live_ > 0) throw std::logic_error("another game session is still running");
    ++live_;
    counted_ = true;
    try {
        platform_.SetScreenSize(options_.width, options_.height);
        platform_.SetSafeAreaInsets(options_.safeArea);
        auto ads = std::make_unique<engine::StandInAdSdk>(options_.ads);
        ads_ = ads.get();
        platform_.SetAds(std::move(ads));
        if (options_.dataDir) {
            platform_.SetPreferences(
                std::make_unique<engine::JsonFilePreferenceStore>(*options_.dataDir));
        }
        app_ =
            std::make_unique<app::GameApp>(platform_, &audio_,
                                           std::make_unique<engine::FixedStepClock>(
                                               static_cast<std::int64_t>(options_.stepMs) * 1000),
                                           options_.assetsDir);
        // Listening before the build catches anything the start-up raises.
        Listen();
        // Scripts drive the managers directly: playing on a half-started game would only
        // hide the failure the log already names.
        if (!app_->Start())
            throw StartUpError("the game's start-up did not finish (the log says why)");
        body_ = std::make_unique<app::FrameBody>(*app_);
    } catch (...) {
        End();  // no listener may outlive this object
        throw;
    }
}

GameSession::~GameSession() {
    End();
}

void GameSession::Frames(std::int64_t n) {
    for (std::int64_t i = 0; i < n; ++i) {
        // What the ad SDK's thread was told to report arrives before the frame that reads it,
        // so the same script gives the same frames.
        ads_->Flush();
        if (body_->Run({}) != app::FrameEnd::Go) break;
    }
}

void GameSession::Wait(int ms) {
    Frames(FramesFor(ms, options_.stepMs));
}

void GameSession::End() {
    if (app_) app_->End();
    StopListening();
    if (counted_) {
        counted_ = false;
        --live_;
    }
}

std::vector<std::string> GameSession::TakeEvents() {
    std::vector<std::string> taken;
    taken.swap(events_);
    return taken;
}

void GameSession::Listen() {
    for (const std::string* name :
         {&GameConstManager::gameOver, &GameConstManager::destroyLine, &GameConstManager::teachEnd,
          &GameConstManager::gameWin, &GameConstManager::OnRewardedAdSuccessEvent,
          &GameConstManager::OnRewardedAdFailedEvent}) {
        taps_.push_back(std::make_unique<EventTap>(EventTap{this, *name}));
        EventManager::Add_Listener(*name, Listener::Of(taps_.back().get(), &EventTap::On));
    }
}

void GameSession::StopListening() {
    // The game controller's tear-down usually clears the bus already; removing is harmless then.
    for (auto& tap : taps_)
        EventManager::Remove_Listener(tap->name, Listener::Of(tap.get(), &EventTap::On));
    taps_.clear();
}

}  // namespace runner
