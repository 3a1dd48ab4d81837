// What the game reads at start-up, at phone size: the level set (table, level files, piece
// templates) and its check, the saved data through the desktop's JSON file, and the images the
// first screen shows decoded on the image workers.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/GameApp.h"
#include "bench/DragScene.h"
#include "engine/core/Clock.h"
#include "engine/platform/desktop/JsonFilePreferenceStore.h"
#include "engine/platform/sdl/ImageLoader.h"
#include "engine/platform/sdl/SdlRenderer.h"
#include "game/leveldata/LevelConfigTable.h"
#include "game/leveldata/LevelSet.h"
#include "game/save/GameDataManager.h"
#include "scene/AssetFiles.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own under the system's temp folder, gone with the object.
class TempFolder {
public:
    explicit TempFolder(const std::string& what)
        : path_(fs::temp_directory_path() /
                ("plugboard-bench-" + what + "-" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The table, every level file and the piece templates read, then the set checked, as the
// scene data and the table's owner do it at start-up.
void BM_LevelSetLoadAndCheck(benchmark::State& state) {
    engine::HeadlessPlatform platform(PLUGBOARD_ASSETS_DIR);
    int playable = 0;
    for (auto _ : state) {
        const auto pieces = scene::LoadPieceTemplates(PLUGBOARD_ASSETS_DIR);
        const auto levels = scene::ReadLevelTemplates(PLUGBOARD_ASSETS_DIR, LevelSet::kMaxLevels);
        LevelConfigTable table;
        table.InitTableInfo(platform, LevelConfigTable::BadRows::Skip);
        std::vector<LevelFileInfo> files;
        for (const auto& l : levels)
            files.push_back({l.file, l.missing, l.problem, l.answerPosition, l.answerDirection});
        const std::vector<PieceShapeInfo> shapes = scene::PieceShapes(pieces);
        const LevelSet set = LevelSet::Check(table, files, shapes);
        if (!set.faults().empty()) state.SkipWithError(set.faults().front().c_str());
        playable = set.LastPlayableIndex() + 1;
    }
    state.counters["levels"] = playable;
}
BENCHMARK(BM_LevelSetLoadAndCheck)->Unit(benchmark::kMillisecond);

// A player well into the game: every record saved once into the folder's prefs.json.
void SeedSavedData(const fs::path& folder) {
    engine::HeadlessPlatform platform;
    platform.SetPreferences(std::make_unique<engine::JsonFilePreferenceStore>(folder));
    engine::Scene scene(&platform);
    GameDataManager& data = scene.CreateGameObject("Game").AddComponent<GameDataManager>();
    data.Initialized();
    for (int i = 0; i < 30; ++i)
        data.UnLockLevelData(i);
    data.NoFirstGame();
    data.Start_Save_All_Game_Data();
}

// The start of a run: the file read and every record parsed.
void BM_SavedDataLoad(benchmark::State& state) {
    TempFolder folder("load");
    SeedSavedData(folder.path());
    engine::HeadlessPlatform platform;
    int nowLevel = 0;
    for (auto _ : state) {
        platform.SetPreferences(std::make_unique<engine::JsonFilePreferenceStore>(folder.path()));
        engine::Scene scene(&platform);
        GameDataManager& data = scene.CreateGameObject("Game").AddComponent<GameDataManager>();
        data.Initialized();
        nowLevel = data.GetNowLevelIndex();
        state.PauseTiming();
        data.levelDatas.reset();  // nothing written back on the way out
        state.ResumeTiming();
    }
    state.counters["nowLevel"] = nowLevel;
    if (nowLevel != 30) state.SkipWithError("the saved progress did not read back");
}
BENCHMARK(BM_SavedDataLoad)->Unit(benchmark::kMicrosecond);

// A save as on pausing: every record written in one replacement of the file (written to the
// side, flushed to disk, renamed over it, the folder flushed). A win changes a record each time.
void BM_SavedDataSave(benchmark::State& state) {
    TempFolder folder("save");
    SeedSavedData(folder.path());
    engine::HeadlessPlatform platform;
    platform.SetPreferences(std::make_unique<engine::JsonFilePreferenceStore>(folder.path()));
    engine::Scene scene(&platform);
    GameDataManager& data = scene.CreateGameObject("Game").AddComponent<GameDataManager>();
    data.Initialized();
    int i = 0;
    for (auto _ : state) {
        data.GetLevelData(40)->unlock = (++i % 2) != 0;
        data.Start_Save_All_Game_Data();
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(folder.path() / "prefs.json"));
}
BENCHMARK(BM_SavedDataSave)->Unit(benchmark::kMicrosecond);

// The images of the game's first frame at 1080 x 1920, as the window's start-up plans them from
// the first draw list (hidden ones too) and decodes them on four workers.
class FirstScreenImages {
public:
    FirstScreenImages() : platform_(PLUGBOARD_ASSETS_DIR) {
        platform_.SetScreenSize(benchscene::kWidth, benchscene::kHeight);
        app::GameApp game(platform_, nullptr, std::make_unique<engine::FixedStepClock>(),
                          PLUGBOARD_ASSETS_DIR);
        if (!game.Start()) throw std::runtime_error("the game's start-up did not finish");
        game.StartCurrentLevel();
        engine::BuildDrawList(game.scene(), *engine::Camera::main(), benchscene::kWidth,
                              benchscene::kHeight, list_, {.keepHidden = true});
    }

    // Decodes them all; returns the pixels decoded.
    double Decode(const std::string& cacheDir) const {
        engine::ImageBatch batch(platform_.Assets(), cacheDir);
        engine::SdlRenderer::PlanImages(list_, batch);
        batch.HoldLarge(0);  // every one on the workers: no renderer takes the large ones
        batch.Start();
        double pixels = 0;
        for (const std::string& name : batch.names()) {
            engine::DecodedImage image = batch.Take(name);
            if (image.surface == nullptr) throw std::runtime_error(name + ": " + image.error);
            pixels += static_cast<double>(image.surface->w) * image.surface->h;
            SDL_FreeSurface(image.surface);
        }
        images_ = static_cast<int>(batch.names().size());
        return pixels;
    }
    int images() const { return images_; }

private:
    engine::HeadlessPlatform platform_;
    engine::DrawList list_;
    mutable int images_ = 0;
};

void DecodeFirstScreen(benchmark::State& state, bool cacheKept) {
    const FirstScreenImages first;
    TempFolder cache("image-cache");
    if (cacheKept) first.Decode(cache.path().string());  // a previous start filled it
    double pixels = 0;
    for (auto _ : state) {
        if (!cacheKept) {
            state.PauseTiming();
            fs::remove_all(cache.path());
            state.ResumeTiming();
        }
        pixels = first.Decode(cache.path().string());
    }
    state.counters["images"] = first.images();
    state.counters["Mpixels"] = pixels / 1e6;
}

// A fresh data folder: every image decoded from its PNG (and shrunk), the cache written.
void BM_DecodeFirstScreen(benchmark::State& state) {
    DecodeFirstScreen(state, false);
}
BENCHMARK(BM_DecodeFirstScreen)->Unit(benchmark::kMillisecond)->UseRealTime();

// A later start: the large images read back from the image cache.
void BM_DecodeFirstScreenCached(benchmark::State& state) {
    DecodeFirstScreen(state, true);
}
BENCHMARK(BM_DecodeFirstScreenCached)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
