// GameApp: build, frames, resize, the app's life and an orderly end, the same on every front end.
#include "app/GameApp.h"

#include "game/flow/GameManager.h"
#include "game/screens/BackAction.h"
#include "scene/AdCard.h"

namespace app {

GameApp::GameApp(engine::Platform& platform, engine::AudioDevice* audio,
                 std::unique_ptr<engine::Clock> clock, const std::string& assetsDir,
                 engine::PlatformServices* services)
    : platform_(platform),
      audio_(audio),
      clock_(std::move(clock)),
      data_(std::make_unique<scene::GameScene>(assetsDir)),
      services_(services) {}

GameApp::~GameApp() {
    End();
}

bool GameApp::Start() {
    scene_ = std::make_unique<engine::Scene>(&platform_);
    loop_ = std::make_unique<engine::FrameLoop>(*scene_, *clock_);
    if (services_ != nullptr) {
        // Before the start-up: it initialises the ad SDK, whose first answer needs the queue.
        services_->Connect(
            {platform_, scene_->dispatch(), [this](bool held) { SetSoundHeldBySystem(held); }});
        connected_ = true;
    }
    fittedInsets_ = platform_.SafeAreaInsets();
    data_->Build(*scene_, audio_);
    const GameManager* game = GameManager::Instance();
    return game != nullptr && game->IsInitialized();
}

void GameApp::StartCurrentLevel() {
    if (data_->hasScreens()) return;
    if (GameManager* game = GameManager::Instance(); game != nullptr && game->IsInitialized())
        game->Now_Game_Start(true);
}

void GameApp::Frame() {
    loop_->RunFrame();
    // New insets come in through the dispatch queue, or from the front end between frames.
    if (scene_ && platform_.SafeAreaInsets() != fittedInsets_)
        ScreenResized(platform_.ScreenWidth(), platform_.ScreenHeight());
    HoldSound();
}

void GameApp::SetSoundHeldBySystem(bool held) {
    systemHeld_ = held;
    HoldSound();
}

void GameApp::Back() {
    if (scene_) {
        if (scene::AdCard* card = scene_->FindObjectOfType<scene::AdCard>();
            card != nullptr && card->TakeBack())
            return;
    }
    if (!GoBack()) quitRequested_ = true;
}

void GameApp::OnAppEvent(engine::AppEvent e) {
    if (!scene_) return;
    switch (e) {
        case engine::AppEvent::WillEnterBackground:
            if (background_) break;
            background_ = true;
            // The application pause: the saved data is written (one replacement of the file).
            scene_->BroadcastApplicationPause(true);
            HoldSound();
            break;
        case engine::AppEvent::DidEnterForeground:
            if (!background_) break;
            background_ = false;
            scene_->BroadcastApplicationPause(false);
            HoldSound();
            break;
        case engine::AppEvent::LowMemory:
            if (audio_ != nullptr) audio_->ReleaseMemory();
            break;
        case engine::AppEvent::Terminating:
            End();
            break;
        case engine::AppEvent::RenderTargetsReset:
        case engine::AppEvent::RenderDeviceReset:
            break;
    }
}

void GameApp::HoldSound() {
    const bool held = background_ || systemHeld_ || (scene_ && scene_->gameTimeHeld());
    if (held == soundHeld_ || audio_ == nullptr) return;
    soundHeld_ = held;
    audio_->SetHeld(held);
}

void GameApp::ScreenResized(int width, int height) {
    if (!scene_) return;
    fittedInsets_ = platform_.SafeAreaInsets();
    scene::FitView(*scene_, width, height);
}

void GameApp::End() {
    if (connected_) {
        // Nothing may reach the scene's queue or this app once they go.
        services_->Disconnect(platform_);
        connected_ = false;
    }
    systemHeld_ = false;
    loop_.reset();
    scene_.reset();  // OnDestroy in order: the saved data is written here
    // The device may outlive the game (another session on it): it is left as it was found.
    if (soundHeld_ && audio_ != nullptr) audio_->SetHeld(false);
    soundHeld_ = false;
}

}  // namespace app
