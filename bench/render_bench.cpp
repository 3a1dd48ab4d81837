// One 1080 x 1920 frame of a six-piece level with a piece being dragged, drawn off-screen by
// SDL's software renderer: over the kept picture of what stands still (as the game draws), and
// from scratch; the piece circling on the spot and swept across the board.
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>

#include "bench/DragScene.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/DrawList.h"

namespace {

using benchscene::DragScene;
using benchscene::kHeight;
using benchscene::kWidth;

// `step` moves the held piece and passes one frame.
void DrawFrames(benchmark::State& state, DragScene& game, bool keepPicture,
                const std::function<void()>& step) {
    engine::OffscreenRenderer out(kWidth, kHeight, PLUGBOARD_ASSETS_DIR);
    out.renderer().SetPrefixCacheEnabled(keepPicture);
    engine::DrawList list;
    for (int i = 0; i < 3; ++i) {  // images loaded, the picture made
        step();
        game.Build(list);
        out.Draw(list);
    }
    double fromPicture = 0, remade = 0, copies = 0;
    for (auto _ : state) {
        step();
        game.Build(list);
        out.Draw(list);
        benchmark::ClobberMemory();
        const engine::DrawStats& stats = out.renderer().lastStats();
        fromPicture += static_cast<double>(stats.fromCache);
        remade += stats.cacheRebuilt ? 1 : 0;
        copies += static_cast<double>(stats.copies);
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["commands"] = static_cast<double>(list.commands.size());
    // Commands a frame taken from the kept picture, and how often it was made again.
    state.counters["kept"] = fromPicture / frames;
    state.counters["remade"] = remade / frames;
    // Commands drawn from copies made at their size, turn and tint (the rest: the picture, the
    // cable's untextured strips and what the UI draws as rectangles).
    state.counters["copies"] = copies / frames;
    if (const engine::DrawnCopies* made = out.renderer().copies())
        state.counters["copy_kpx"] = static_cast<double>(made->pixels()) / 1000;
}

void Circling(benchmark::State& state, bool keepPicture) {
    DragScene game;
    DrawFrames(state, game, keepPicture, [&] { game.Step(); });
}

// Across the board and back at 24 pixels a frame, drifting up and down over its rows: the cable
// reaches under new squares as it goes, so the picture is made again every so often.
void Sweeping(benchmark::State& state, bool keepPicture) {
    DragScene game;
    const engine::Vector3 at = engine::Camera::main()->WorldToScreenPoint(game.HeldPosition());
    int frame = 0;
    DrawFrames(state, game, keepPicture, [&] {
        const float t = static_cast<float>(frame++);
        const float x = static_cast<float>(kWidth) / 2 + 400 * std::sin(t * 24 / 400);
        const float y = at.y + 700 + 300 * std::sin(t * 0.013f);
        game.platform().Input().TouchMove(0, {x, y});
        game.Frames(1);
    });
}

// A whole frame as the game has it: the game's step, the draw list and the drawing.
void BM_DraggedFrame(benchmark::State& state) {
    Circling(state, true);
}
BENCHMARK(BM_DraggedFrame)->Unit(benchmark::kMillisecond);

// The same frames drawn from scratch every time, for comparison.
void BM_DraggedFrameNoCache(benchmark::State& state) {
    Circling(state, false);
}
BENCHMARK(BM_DraggedFrameNoCache)->Unit(benchmark::kMillisecond);

void BM_DraggedFrameSweep(benchmark::State& state) {
    Sweeping(state, true);
}
BENCHMARK(BM_DraggedFrameSweep)->Unit(benchmark::kMillisecond);

void BM_DraggedFrameSweepNoCache(benchmark::State& state) {
    Sweeping(state, false);
}
BENCHMARK(BM_DraggedFrameSweepNoCache)->Unit(benchmark::kMillisecond);

// The game's step and the draw list alone (what an unchanged frame costs the window loop).
void BM_StepAndDrawList(benchmark::State& state) {
    DragScene game;
    engine::DrawList list;
    for (auto _ : state) {
        game.Step();
        game.Build(list);
        benchmark::DoNotOptimize(list.hash);
    }
}
BENCHMARK(BM_StepAndDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
