// Start-up to the first level playable with the assets read from the folder and from the same
// assets packed as a phone's archive (scripts/pack_assets.py), and the memory each costs.
//
// Times: run both, interleaved (--benchmark_repetitions=20
// --benchmark_enable_random_interleaving=true). peakRSS_MB is the process's high-water mark,
// which the decoding workers' timing moves by a megabyte or two from run to run: compare the
// medians of several processes that each run one case alone (--benchmark_filter=/folder, then
// /archive).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/DesktopApp.h"
#include "app/GameApp.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/sdl/ImageLoader.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"

namespace {

namespace fs = std::filesystem;

// The assets packed once per run, by the tool that packs them for a phone.
const std::string& Archive() {
    static const std::string path = [] {
        const fs::path dir =
            fs::temp_directory_path() / ("plugboard-bench-archive-" + std::to_string(getpid()));
        fs::create_directories(dir);
        const std::string zip = (dir / "assets.zip").string();
        const std::string cmd = std::string("python3 '") + PLUGBOARD_SOURCE_DIR +
                                "/scripts/pack_assets.py' '" + PLUGBOARD_ASSETS_DIR + "' '" + zip +
                                "'";
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("cannot pack the assets");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(fs::path(Archive()).parent_path(), ec);
        });
        return zip;
    }();
    return path;
}

double StatusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(std::string(field).size())) / 1024;
    return 0;
}

// What a phone's start does up to the first touch: the scene built from the assets (tables,
// levels, pieces, skeletons), the splash played out into the guided level 0, and every image
// (and the font) the first playable frame draws, decoded from the assets on four workers.
// Returns the images decoded.
int StartToFirstLevelPlayable(const std::string& assets) {
    engine::HeadlessPlatform platform(assets);
    app::GameApp game(platform, nullptr, std::make_unique<engine::FixedStepClock>(), assets);
    if (!game.Start()) throw std::runtime_error("the game's start-up did not finish");
    game.StartCurrentLevel();
    for (int frame = 0; !desktop::LevelAcceptsDrag(); ++frame) {
        if (frame > 2000) throw std::runtime_error("level 0 never took a drag");
        game.Frame();
    }
    engine::DrawList list;
    engine::BuildDrawList(game.scene(), *engine::Camera::main(), platform.ScreenWidth(),
                          platform.ScreenHeight(), list);
    engine::ImageBatch batch(platform.Assets());
    engine::SdlRenderer::PlanImages(list, batch);
    batch.HoldLarge(0);  // every one on the workers: no renderer takes the large ones
    batch.Start();
    for (const std::string& name : batch.names()) {
        engine::DecodedImage image = batch.Take(name);
        if (image.surface == nullptr) throw std::runtime_error(name + ": " + image.error);
        SDL_FreeSurface(image.surface);
    }
    game.End();
    return static_cast<int>(batch.names().size());
}

void BM_StartToFirstLevelPlayable(benchmark::State& state, bool archive) {
    const std::string assets = archive ? Archive() : std::string(PLUGBOARD_ASSETS_DIR);
    // The game's own lines (start-up, saving) are not what is measured.
    const engine::LogSink quiet = engine::SetLogSink([](engine::LogSeverity, std::string_view) {});
    int images = 0;
    for (auto _ : state)
        images = StartToFirstLevelPlayable(assets);
    engine::SetLogSink(quiet);
    state.counters["images"] = images;
    state.counters["peakRSS_MB"] = StatusMegabytes("VmHWM:");
}
BENCHMARK_CAPTURE(BM_StartToFirstLevelPlayable, folder, false)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StartToFirstLevelPlayable, archive, true)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
