// The solver over the whole shipped level set, counting solutions as the curve table does.
#include <benchmark/benchmark.h>

#include "tools/solver/LevelSet.h"

namespace {

void BM_SolveShippedSet(benchmark::State& state) {
    const solver::LevelSet set = solver::LoadLevelSet(PLUGBOARD_ASSETS_DIR);
    std::uint64_t nodes = 0;
    for (auto _ : state) {
        nodes = 0;
        for (const solver::LevelEntry& level : set.levels) {
            const solver::Result r = solver::Solve(level.puzzle);
            if (!r.solvable) state.SkipWithError("a shipped level is unsolvable");
            nodes += r.nodes;
        }
        benchmark::DoNotOptimize(nodes);
    }
    state.counters["levels"] = static_cast<double>(set.levels.size());
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_SolveShippedSet)->Unit(benchmark::kMillisecond);

// The hardest question per level: is there any solution in tray order.
void BM_TrayOrderShippedSet(benchmark::State& state) {
    const solver::LevelSet set = solver::LoadLevelSet(PLUGBOARD_ASSETS_DIR);
    solver::Options options;
    options.trayOrder = true;
    options.solutionCap = 1;
    for (auto _ : state) {
        for (const solver::LevelEntry& level : set.levels) {
            benchmark::DoNotOptimize(solver::Solve(level.puzzle, options).solvable);
        }
    }
}
BENCHMARK(BM_TrayOrderShippedSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
