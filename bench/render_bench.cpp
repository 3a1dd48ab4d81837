// One 1080 x 1920 frame of a six-piece level with a piece being dragged, drawn off-screen by
// SDL's software renderer: with the cached prefix (as the game draws), and from scratch.
#include <benchmark/benchmark.h>

#include "bench/DragScene.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/DrawList.h"

namespace {

using benchscene::DragScene;
using benchscene::kHeight;
using benchscene::kWidth;

void DrawFrames(benchmark::State& state, bool prefixCache) {
    DragScene game;
    engine::OffscreenRenderer out(kWidth, kHeight, PLUGBOARD_ASSETS_DIR);
    out.renderer().SetPrefixCacheEnabled(prefixCache);
    engine::DrawList list;
    for (int i = 0; i < 3; ++i) {  // images loaded, the cache made
        game.Step();
        game.Build(list);
        out.Draw(list);
    }
    for (auto _ : state) {
        game.Step();
        game.Build(list);
        out.Draw(list);
        benchmark::ClobberMemory();
    }
    state.counters["commands"] = static_cast<double>(list.commands.size());
    state.counters["drawn"] = static_cast<double>(out.renderer().lastStats().drawn);
}

// A whole frame as the game has it: the game's step, the draw list and the drawing.
void BM_DraggedFrame(benchmark::State& state) {
    DrawFrames(state, true);
}
BENCHMARK(BM_DraggedFrame)->Unit(benchmark::kMillisecond);

// The same frames drawn from scratch every time, for comparison.
void BM_DraggedFrameNoCache(benchmark::State& state) {
    DrawFrames(state, false);
}
BENCHMARK(BM_DraggedFrameNoCache)->Unit(benchmark::kMillisecond);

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
