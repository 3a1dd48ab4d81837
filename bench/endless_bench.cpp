// Making one endless level on the device: built from a seed, proven and rated by the solver,
// as the game does before showing it. Steps 1 to 500, each from its own step's seed; the
// median and the worst over them are the figures (goals: 50 ms and 150 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "game/levelgen/Endless.h"
#include "scene/AssetFiles.h"

namespace {

const generator::Templates& Shapes() {
    static const generator::Templates t =
        scene::PieceShapes(scene::LoadPieceTemplates(PLUGBOARD_ASSETS_DIR));
    return t;
}

// One iteration: one level, the step cycling through 1..500.
void BM_MakeEndlessLevel(benchmark::State& state) {
    int step = 0;
    for (auto _ : state) {
        step = step % 500 + 1;
        benchmark::DoNotOptimize(
            generator::MakeLevel(step, generator::EndlessSeed(step), Shapes()));
    }
}
BENCHMARK(BM_MakeEndlessLevel)->Unit(benchmark::kMillisecond)->Iterations(500);

// One iteration: all 500 steps, each timed; counters give the median and the worst level.
void BM_EndlessSteps1To500(benchmark::State& state) {
    std::vector<double> ms;
    for (auto _ : state) {
        ms.clear();
        for (int step = 1; step <= 500; ++step) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(
                generator::MakeLevel(step, generator::EndlessSeed(step), Shapes()));
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["worst_ms"] = ms.back();
}
BENCHMARK(BM_EndlessSteps1To500)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
