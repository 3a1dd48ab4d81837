// One headless run of the game: the platform, the scene built from the assets, a fixed frame step
// and a record of the game events raised.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/FrameBody.h"
#include "app/GameApp.h"
#include "engine/audio/HeadlessAudioSource.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/platform/StandInAdSdk.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/support/EventManager.h"
#include "scene/GameScene.h"

namespace runner {

// 10 ms keeps every millisecond delay of the game an exact number of frames.
inline constexpr int kDefaultStepMs = 10;

struct SessionOptions {
    std::string assetsDir;
    int width = 1080;
    int height = 1920;
    // Saved data goes to a JSON file in this folder; without one it lives in memory.
    std::optional<std::filesystem::path> dataDir;
    int stepMs = kDefaultStepMs;
    // The stand-in advertising SDK the session installs.
    engine::StandInAdSettings ads;
    // The system's bars a phone would have (--safe-area), in pixels.
    engine::SafeInsets safeArea;
};

// Screen points of scripts and dumps are pixels from the top-left, as in a screenshot; the game
// counts from the bottom-left. The flip is its own inverse.
engine::Vector2 ScriptToGame(engine::Vector2 p, int screenHeight);
engine::Vector2 GameToScript(engine::Vector2 p, int screenHeight);

// The game was built but a manager failed to start.
class StartUpError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class GameSession {
public:
    // Reads the assets (throws scene::AssetError) and builds the scene, which runs the game's
    // start-up; throws StartUpError when the start-up did not finish. One session at a time: the
    // game's managers find each other through the active scene, so a second live session throws
    // std::logic_error.
    explicit GameSession(SessionOptions options);
    // Ends the session if it has not ended yet.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Runs n frames, as the window does (the script's own actions come between frames); fewer
    // when the game asks to close.
    void Frames(std::int64_t n);
    // Enough frames for at least `ms` milliseconds of game time.
    void Wait(int ms);
    static std::int64_t FramesFor(int ms, int stepMs) {
        return (static_cast<std::int64_t>(ms) + stepMs - 1) / stepMs;
    }

    // Ends the game as closing it does: the scene is destroyed, which writes the saved data.
    void End();
    bool ended() const { return app_ == nullptr || !app_->running(); }

    const SessionOptions& options() const { return options_; }
    engine::HeadlessPlatform& platform() { return platform_; }
    // The session's advertising SDK (owned by the platform).
    engine::StandInAdSdk& ads() { return *ads_; }
    // The recording audio the game plays through.
    engine::HeadlessAudioDevice& audio() { return audio_; }
    app::GameApp& app() { return *app_; }
    engine::Scene& scene() { return app_->scene(); }
    const scene::GameScene& data() const { return app_->data(); }

    // The names of the game events raised since the previous call, in order.
    std::vector<std::string> TakeEvents();

private:
    struct EventTap {
        GameSession* session;
        std::string name;
        void On(const EventArgs&) { session->events_.push_back(name); }
    };
    void Listen();
    void StopListening();

    SessionOptions options_;
    engine::HeadlessPlatform platform_;
    engine::HeadlessAudioDevice audio_;
    engine::StandInAdSdk* ads_ = nullptr;
    std::unique_ptr<app::GameApp> app_;
    std::unique_ptr<app::FrameBody> body_;  // after the app it runs: it goes first
    std::vector<std::unique_ptr<EventTap>> taps_;
    std::vector<std::string> events_;
    bool counted_ = false;
    static inline int live_ = 0;
};

}  // namespace runner
