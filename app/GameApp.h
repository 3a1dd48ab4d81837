// The portable game: the scene built from the assets, its clock and its frame loop. Each front
// end (the desktop window, the headless runner, later Android and the web) hands in its platform
// backends and drives the game through this, frame by frame.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/platform/AppEvent.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PlatformServices.h"
#include "scene/GameScene.h"

namespace app {

class GameApp {
public:
    // Reads the assets (throws scene::AssetError naming the file); builds nothing yet. The
    // platform, the audio device (may be null: silent) and the system's services (may be null:
    // none; see Start and End) must outlive the app.
    GameApp(engine::Platform& platform, engine::AudioDevice* audio,
            std::unique_ptr<engine::Clock> clock, const std::string& assetsDir,
            engine::PlatformServices* services = nullptr);
    // Ends the game if it has not ended yet.
    ~GameApp();
    GameApp(const GameApp&) = delete;
    GameApp& operator=(const GameApp&) = delete;

    // Builds the scene, which runs the game's start-up in its fixed order; the services are
    // connected to it first. May run on another thread than the frames, as long as nothing else
    // touches the app meanwhile. Returns whether the start-up ran to the end (the log says why
    // not).
    bool Start();
    // Without screens, puts the current level (the first one not yet won) on the board; with
    // them the splash leads the way and this does nothing.
    void StartCurrentLevel();
    // Whether the game shows its screens (the assets hold them).
    bool hasScreens() const { return data_->hasScreens(); }

    // One frame of the game with the clock's elapsed time. A safe area changed since the view
    // was last fitted (the system's bars and cut-out arrive after the window) is fitted to at
    // its end, before the front end draws.
    void Frame();
    engine::FrameLoop& loop() { return *loop_; }

    // The window follows the screen: call when its size in pixels changed.
    void ScreenResized(int width, int height);

    // The "back" action (Escape, the Android back key). While an ad card shows it is the
    // card's: it closes one that may be closed and does nothing else. Otherwise it closes the
    // panel that shows, else goes from the game screen to the level select, else asks the
    // front end to close the game.
    void Back();

    // The app's life, on the main thread (the front end hands over what the platform noted):
    // going to the background saves the game in one write (the application pause) and holds
    // the music and effects; coming back lets them go on; low memory lets go of the decoded
    // clips; terminating ends the game in order, which saves it. The renderer's part of these
    // is the front end's.
    void OnAppEvent(engine::AppEvent e);
    bool inBackground() const { return background_; }
    bool quitRequested() const { return quitRequested_; }

    // The system holds the sound (audio focus lost to a call or another app) or lets it go; on
    // the main thread. Folded with the background's and an ad card's holds.
    void SetSoundHeldBySystem(bool held);

    // Ends the game in order, as closing it does: the services are disconnected, then the scene
    // goes, which writes the saved data.
    void End();
    bool running() const { return scene_ != nullptr; }

    engine::Scene& scene() { return *scene_; }
    const scene::GameScene& data() const { return *data_; }
    engine::Platform& platform() { return platform_; }

private:
    engine::Platform& platform_;
    engine::AudioDevice* audio_;
    // Each member outlives the ones declared after it, as members go in reverse: the scene's
    // objects point into the data's templates and skeletons, the loop into the scene and the
    // clock. End() lets the loop and then the scene go early, in the same order; the data (a
    // const pointer, never reset) lives as long as the app.
    std::unique_ptr<engine::Clock> clock_;
    const std::unique_ptr<const scene::GameScene> data_;
    std::unique_ptr<engine::Scene> scene_;
    std::unique_ptr<engine::FrameLoop> loop_;
    engine::PlatformServices* services_;
    bool connected_ = false;
    bool quitRequested_ = false;
    bool background_ = false;
    bool systemHeld_ = false;
    bool soundHeld_ = false;
    // The safe area the view was last fitted to.
    engine::SafeInsets fittedInsets_;

    // Sound is held in the background and while an ad card holds the game.
    void HoldSound();
};

}  // namespace app
