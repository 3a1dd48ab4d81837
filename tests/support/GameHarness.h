// Starts the whole game headless on the shipped assets, for tests that play it.
#pragma once

#include <memory>
#include <string>

#include "engine/audio/HeadlessAudioSource.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/BoardManager.h"
#include "game/save/GameDataManager.h"
#include "scene/GameScene.h"

namespace testsupport {

inline constexpr std::int64_t kFrameMicros = 10'000;  // 10 ms frames keep timings exact

class GameHarness {
public:
    // By default the board alone: tests drive levels themselves, with no splash leading the way.
    // With the screens the whole game starts as a player sees it, splash first.
    explicit GameHarness(std::string assetsDir = PLUGBOARD_FIXTURE_ASSETS_DIR, int width = 1080,
                         int height = 1920, scene::Screens screens = scene::Screens::None)
        : platform(assetsDir), data(std::make_unique<scene::GameScene>(assetsDir, screens)) {
        platform.SetScreenSize(width, height);
    }

    // Builds the scene; the game controller's creation runs the start-up sequence.
    void Start() {
        scene = std::make_unique<engine::Scene>(&platform);
        loop = std::make_unique<engine::FrameLoop>(*scene, clock);
        data->Build(*scene, &audio);
    }
    // Frames run through the same loop as the window and the runner.
    void Frames(int n) { loop->RunFrames(n); }
    void Millis(int ms) { Frames(ms * 1000 / static_cast<int>(kFrameMicros)); }
    // Ends the scene in order, as closing the game does.
    void Stop() {
        loop.reset();
        scene.reset();
    }

    GameManager& game() { return *GameManager::Instance(); }
    BoardManager& board() { return *BoardManager::Instance(); }
    GameDataManager& saved() { return *GameDataManager::Instance(); }

    engine::HeadlessPlatform platform;
    engine::HeadlessAudioDevice audio;
    std::unique_ptr<scene::GameScene> data;
    std::unique_ptr<engine::Scene> scene;
    engine::FixedStepClock clock{kFrameMicros};
    std::unique_ptr<engine::FrameLoop> loop;
};

}  // namespace testsupport
