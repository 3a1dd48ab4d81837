// One 1080 x 1920 frame of a six-piece level with a piece being dragged, drawn off-screen by
// SDL's software renderer: with the cached prefix (as the game draws), and from scratch.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "engine/audio/HeadlessAudioSource.h"
#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/Block.h"
#include "game/puzzle/BoardManager.h"
#include "game/puzzle/Level.h"
#include "scene/GameScene.h"

namespace {

constexpr int kWidth = 1080, kHeight = 1920;
constexpr std::int64_t kFrameMicros = 16'667;

// The shipped game on its first level of six pieces, the first piece held and moving.
class DragScene {
public:
    DragScene() : data_(PLUGBOARD_ASSETS_DIR), platform_(PLUGBOARD_ASSETS_DIR) {
        platform_.SetScreenSize(kWidth, kHeight);
        int level = -1;
        for (std::size_t i = 0; i < data_.levels().size() && level < 0; ++i) {
            if (data_.levels()[i].answerPosition.size() == 6) level = static_cast<int>(i);
        }
        if (level < 0) throw std::runtime_error("no shipped level has six pieces");
        scene_ = std::make_unique<engine::Scene>(&platform_);
        data_.Build(*scene_, &audio_);
        GameManager& game = *GameManager::Instance();
        game.now_Level_Index = level;
        game.Now_Game_Start(true);
        Frames(120);  // the opening sequence brings the tray in
        const Block& piece = *BoardManager::Instance()->NowLevel->answerBlocks.at(0);
        const engine::Vector3 s =
            engine::Camera::main()->WorldToScreenPoint(piece.transform().position());
        grab_ = {s.x, s.y};
        platform_.Input().TouchDown(0, grab_);
        Frames(20);  // picked up, faded to see-through
    }
    ~DragScene() { scene_.reset(); }

    // The held piece moves along a small circle over the board; one frame passes.
    void Step() {
        ++step_;
        const float a = static_cast<float>(step_) * 0.2f;
        platform_.Input().TouchMove(0,
                                    {grab_.x + 40 * std::cos(a), grab_.y + 700 + 40 * std::sin(a)});
        Frames(1);
    }
    void Build(engine::DrawList& list) {
        engine::BuildDrawList(*scene_, *engine::Camera::main(), kWidth, kHeight, list);
    }

private:
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene_->Tick(kFrameMicros);
    }

    scene::GameScene data_;
    engine::HeadlessPlatform platform_;
    engine::HeadlessAudioDevice audio_;
    std::unique_ptr<engine::Scene> scene_;
    engine::Vector2 grab_;
    int step_ = 0;
};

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
