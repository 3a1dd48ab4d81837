// GameApp: build, frames, resize and an orderly end, the same on every front end.
#include "app/GameApp.h"

#include "game/flow/GameManager.h"
#include "game/screens/BackAction.h"

namespace app {

GameApp::GameApp(engine::Platform& platform, engine::AudioDevice* audio,
                 std::unique_ptr<engine::Clock> clock, const std::string& assetsDir)
    : platform_(platform),
      audio_(audio),
      clock_(std::move(clock)),
      data_(std::make_unique<scene::GameScene>(assetsDir)) {}

GameApp::~GameApp() {
    End();
}

bool GameApp::Start() {
    scene_ = std::make_unique<engine::Scene>(&platform_);
    loop_ = std::make_unique<engine::FrameLoop>(*scene_, *clock_);
    data_->Build(*scene_, audio_);
    const GameManager* game = GameManager::Instance();
    return game != nullptr && game->IsInitialized();
}

void GameApp::StartCurrentLevel() {
    if (data_->hasScreens()) return;
    if (GameManager* game = GameManager::Instance(); game != nullptr && game->IsInitialized())
        game->Now_Game_Start(true);
}

void GameApp::Back() {
    if (!GoBack()) quitRequested_ = true;
}

void GameApp::ScreenResized(int width, int height) {
    if (scene_) scene::FitView(*scene_, width, height);
}

void GameApp::End() {
    loop_.reset();
    scene_.reset();  // OnDestroy in order: the saved data is written here
}

}  // namespace app
