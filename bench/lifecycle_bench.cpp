// What the app's life costs the next frame at 1080 x 1920, drawn off-screen by SDL's software
// renderer over a six-piece level with a piece held: the frame after a lost render device (every
// image read and decoded again, no kept picture) and the frame after low memory (the copies and
// the kept picture made again).
#include <benchmark/benchmark.h>

#include "bench/DragScene.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/DrawList.h"

namespace {

using benchscene::DragScene;
using benchscene::kHeight;
using benchscene::kWidth;

// The frame as the screen shows it: images loaded, the picture made and drawn from.
void Settle(engine::OffscreenRenderer& out, const engine::DrawList& list) {
    for (int i = 0; i < 3; ++i)
        out.Draw(list);
}

void BM_FrameAfterDeviceReset(benchmark::State& state) {
    DragScene game;
    engine::OffscreenRenderer out(kWidth, kHeight, PLUGBOARD_ASSETS_DIR);
    engine::DrawList list;
    game.Build(list);  // the first fills the labels' glyph atlases
    game.Build(list);
    Settle(out, list);
    for (auto _ : state) {
        out.ResetDevice();
        out.Draw(list);
        benchmark::ClobberMemory();
        state.PauseTiming();
        Settle(out, list);
        state.ResumeTiming();
    }
    state.counters["images"] = static_cast<double>(out.renderer().loadedTextureCount());
}
BENCHMARK(BM_FrameAfterDeviceReset)->Unit(benchmark::kMillisecond);

void BM_FrameAfterLowMemory(benchmark::State& state) {
    DragScene game;
    engine::OffscreenRenderer out(kWidth, kHeight, PLUGBOARD_ASSETS_DIR);
    engine::DrawList list;
    game.Build(list);  // the first fills the labels' glyph atlases
    game.Build(list);
    Settle(out, list);
    for (auto _ : state) {
        out.renderer().ReleaseMemory();
        out.Draw(list);
        benchmark::ClobberMemory();
        state.PauseTiming();
        Settle(out, list);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FrameAfterLowMemory)->Unit(benchmark::kMillisecond);

// For comparison: the same still frame drawn from the kept picture.
void BM_SettledFrame(benchmark::State& state) {
    DragScene game;
    engine::OffscreenRenderer out(kWidth, kHeight, PLUGBOARD_ASSETS_DIR);
    engine::DrawList list;
    game.Build(list);  // the first fills the labels' glyph atlases
    game.Build(list);
    Settle(out, list);
    for (auto _ : state) {
        out.Draw(list);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_SettledFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
