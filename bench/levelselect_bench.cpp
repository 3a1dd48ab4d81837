// The game's own level select at 1080 x 1920 (a player with ten levels won, past the splash)
// dragged by a finger so its rows pass by and recycle: one frame of logic, the draw list and
// drawing it off-screen. bench/scroll_bench.cpp has the same on a stand-alone list.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "app/runner/GameSession.h"
#include "app/runner/ScreenControls.h"
#include "bench/DragScene.h"
#include "engine/platform/headless/MemoryPreferenceStore.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "game/save/GameDataManager.h"
#include "game/screens/levelselect/ScrollView.h"

namespace {

using benchscene::kHeight;
using benchscene::kWidth;

class LevelSelect : public benchscene::PhoneGame {
public:
    LevelSelect() {
        LevelDatas progress = LevelDatas::NewRecord();
        for (int i = 0; i < 10; ++i)
            progress.levelDataList[static_cast<std::size_t>(i)].unlock = true;
        engine::PreferenceStore& prefs = platform().Preferences();
        prefs.SetString(GameDataManager::FIRSTGAME, "false");
        prefs.SetString(GameDataManager::LEVELDATA, ToJson(progress));
        PhoneGame::Build();
        FramesWhileOnTop(UIType::LoadingWindow);
        Frames(60);  // its entrance over
        const std::optional<runner::ScreenBox> box = runner::LevelListBox(scene());
        if (!OnTop(UIType::LevelView) || !box)
            throw std::runtime_error("the level select did not show its list");
        list_ = scene().FindObjectOfType<ScrollView>();
        top_ = box->y + box->height * 0.25f;
        bottom_ = box->y + box->height * 0.75f;
        x_ = box->centre().x;
        y_ = top_;
        platform().Input().TouchDown(0, runner::ScriptToGame({x_, y_}, kHeight));
        Frames(1);
    }

    // The finger moves 40 pixels a frame over the middle half of the list, turning at its ends.
    void DragFrame() {
        y_ += down_ ? 40.0f : -40.0f;
        if (y_ > bottom_ || y_ < top_) down_ = !down_;
        platform().Input().TouchMove(0, runner::ScriptToGame({x_, y_}, kHeight));
        Frames(1);
    }
    float position() const { return list_->ScrollPosition(); }
    std::size_t objects() { return scene().objectCount(); }

private:
    ScrollView* list_ = nullptr;
    float x_ = 0, y_ = 0, top_ = 0, bottom_ = 0;
    bool down_ = true;
};

// The goal: at most 4 ms a frame, and no object made once the rows are all made.
void BM_LevelSelectScrollFrame(benchmark::State& state) {
    LevelSelect screen;
    engine::OffscreenRenderer out(kWidth, kHeight, PLUGBOARD_ASSETS_DIR);
    engine::DrawList list;
    for (int i = 0; i < 60; ++i) {  // images and glyphs loaded, every row seen once
        screen.DragFrame();
        screen.Build(list);
        out.Draw(list);
    }
    const std::size_t objects = screen.objects();
    double travel = 0, kept = 0, copies = 0;
    for (auto _ : state) {
        const float before = screen.position();
        screen.DragFrame();
        travel += std::abs(screen.position() - before);
        screen.Build(list);
        out.Draw(list);
        benchmark::ClobberMemory();
        kept += static_cast<double>(out.renderer().lastStats().fromCache);
        copies += static_cast<double>(out.renderer().lastStats().copies);
    }
    // Commands a frame taken from the kept picture (the backdrop, bands and header) and drawn
    // from copies made at their drawn size.
    state.counters["kept"] = kept / static_cast<double>(state.iterations());
    state.counters["copies"] = copies / static_cast<double>(state.iterations());
    // What the copies hold, thousands of pixels (four bytes each).
    if (const engine::DrawnCopies* made = out.renderer().copies())
        state.counters["copy_kpx"] = static_cast<double>(made->pixels()) / 1000;
    // How far the list moved a frame: zero would mean nothing scrolled.
    state.counters["travel"] = travel / static_cast<double>(state.iterations());
    state.counters["commands"] = static_cast<double>(list.commands.size());
    state.counters["objects_made"] =
        static_cast<double>(screen.objects()) - static_cast<double>(objects);
    if (travel == 0) state.SkipWithError("the list never moved");
}
BENCHMARK(BM_LevelSelectScrollFrame)->Unit(benchmark::kMillisecond);

// The same frames' logic and draw list alone: what of the frame is not drawing.
void BM_LevelSelectScrollStepAndDrawList(benchmark::State& state) {
    LevelSelect screen;
    engine::DrawList list;
    for (int i = 0; i < 60; ++i)
        screen.DragFrame();
    for (auto _ : state) {
        screen.DragFrame();
        screen.Build(list);
        benchmark::DoNotOptimize(list.hash);
    }
}
BENCHMARK(BM_LevelSelectScrollStepAndDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
