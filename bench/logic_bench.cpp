// Game logic at phone size, with no drawing: one frame while a piece is dragged over a six-piece
// level, and a level start (the level built and its opening sequence ticked to the end).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "bench/DragScene.h"

namespace {

using benchscene::DragScene;

// One frame of the scene with the touch held and moving (input, the drag routine, the piece's
// tint against the squares under it, every other routine and animation). The goal: 50 us.
void BM_DraggedLogicFrame(benchmark::State& state) {
    DragScene game;
    double travel = 0;
    for (auto _ : state) {
        const engine::Vector3 before = game.HeldPosition();
        game.Step();
        const engine::Vector3 after = game.HeldPosition();
        travel += std::hypot(after.x - before.x, after.y - before.y);
    }
    // World units the held piece moved a frame: zero would mean nothing was dragged.
    state.counters["travel"] = travel / static_cast<double>(state.iterations());
    if (travel == 0) state.SkipWithError("the held piece never moved");
}
BENCHMARK(BM_DraggedLogicFrame)->Unit(benchmark::kMicrosecond);

// Starting the six-piece level again in the built game: the old level torn down, the new one
// built, and its opening sequence ticked frame by frame until every piece rests in the tray.
void BM_LevelStart(benchmark::State& state) {
    DragScene game;
    game.platform().Input().TouchUp(0, {0, 0});
    game.Frames(60);  // the held piece let go and back in the tray
    int frames = 0;
    for (auto _ : state) {
        GameManager::Instance()->To_Retry_Level();
        frames = 0;
        do {
            game.Frames(1);
            ++frames;
        } while (!benchscene::LevelSettled() && frames < 1000);
        if (frames >= 1000) state.SkipWithError("the opening sequence did not end");
    }
    state.counters["frames"] = frames;
}
BENCHMARK(BM_LevelStart)->Unit(benchmark::kMillisecond);

// The whole game scene built from the read assets (every manager, template and screen), as at
// start-up before the first frame.
void BM_SceneBuild(benchmark::State& state) {
    const scene::GameScene data(PLUGBOARD_ASSETS_DIR);
    engine::HeadlessPlatform platform(PLUGBOARD_ASSETS_DIR);
    platform.SetScreenSize(benchscene::kWidth, benchscene::kHeight);
    engine::HeadlessAudioDevice audio;
    std::size_t objects = 0;
    for (auto _ : state) {
        auto scene = std::make_unique<engine::Scene>(&platform);
        data.Build(*scene, &audio);
        objects = scene->objectCount();
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_SceneBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
