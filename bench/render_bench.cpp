// One 1080 x 1920 frame of a six-piece level with a piece being dragged, drawn off-screen by
// SDL's software renderer: over the kept picture of what stands still (as the game draws), and
// from scratch; the piece circling on the spot and swept across the board. And one pose of the
// guided first level left alone, the frame the window wakes for.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

#include "bench/DragScene.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/DrawList.h"
#include "scene/TeachPointer.h"

namespace {

using benchscene::DragScene;
using benchscene::kFrameMicros;
using benchscene::kHeight;
using benchscene::kWidth;

// The machine's load over the last minute, beside each figure: a shared machine's timings move
// with it.
void NoteLoad(benchmark::State& state) {
    double load[1] = {0};
    if (getloadavg(load, 1) == 1) state.counters["load"] = load[0];
}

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
    NoteLoad(state);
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

// A first run's guided level 0 at 1080 x 1920, nobody touching, as the window loop has it: each
// iteration sleeps (jumps game time) to the frame paced motion asked for, steps it, builds its
// draw list and draws it when it changed. Argument 1: from 5 s, the teaching hand showing over
// and over (it is shown again whenever its showings end); 0: after them, the idles alone.
void BM_IdlePose(benchmark::State& state) {
    const bool hand = state.range(0) != 0;
    benchscene::PhoneGame game;
    game.Build();
    game.FramesWhileOnTop(UIType::LoadingWindow);  // a first run goes on into level 0
    if (!benchscene::PhoneGame::OnTop(UIType::GameView))
        throw std::runtime_error("a first run did not lead into the guided level");
    game.Frames(hand ? 300 : 1200);
    engine::GameObject* teach = game.scene().Find("Teach_0");
    auto* pointer = teach != nullptr ? teach->GetComponent<scene::TeachPointer>() : nullptr;
    if (pointer == nullptr) throw std::runtime_error("no teaching hand on level 0");
    // Its rest before the first showing, then its showings.
    const auto showing = static_cast<std::int64_t>((1.5 + 3 * pointer->CycleSeconds()) * 1e6);
    engine::OffscreenRenderer out(kWidth, kHeight, PLUGBOARD_ASSETS_DIR);
    engine::DrawList list;
    std::uint64_t shown = 0;
    auto wake = [&] {
        engine::Scene& s = game.scene();
        const std::int64_t due = s.wantedFrameMicros();
        s.Tick(due > s.timeMicros() ? due - s.timeMicros() : kFrameMicros);
        game.Build(list);
        if (list.hash == shown) return false;
        out.Draw(list);
        shown = list.hash;
        return true;
    };
    for (int i = 0; i < 30; ++i)  // images loaded, the picture made
        wake();
    double wakes = 0, drawn = 0, areaPixels = 0;
    const std::size_t laidOutBefore =
        out.renderer().copies() != nullptr ? out.renderer().copies()->laidOut() : 0;
    const std::int64_t from = game.scene().timeMicros();
    std::int64_t handSince = from;
    for (auto _ : state) {
        drawn += wake() ? 1 : 0;
        ++wakes;
        if (const std::vector<SDL_Rect>* areas = out.renderer().ChangedAreas()) {
            for (const SDL_Rect& r : *areas)
                areaPixels += static_cast<double>(r.w) * r.h;
        }
        if (hand && game.scene().timeMicros() - handSince > showing) {
            state.PauseTiming();  // its showings over: shown again
            teach->SetActive(false);
            teach->SetActive(true);
            handSince = game.scene().timeMicros();
            state.ResumeTiming();
        }
    }
    // Wake-ups a second of game time, the share that drew, and the pixels sent a drawn frame.
    const double seconds = static_cast<double>(game.scene().timeMicros() - from) / 1e6;
    state.counters["wakes_per_s"] = wakes / std::max(seconds, 1e-6);
    state.counters["drawn"] = drawn / wakes;
    state.counters["sent_kpx"] = areaPixels / std::max(drawn, 1.0) / 1000;
    if (const engine::DrawnCopies* made = out.renderer().copies()) {
        state.counters["copy_kpx"] = static_cast<double>(made->pixels()) / 1000;
        // Pixels of turned images laid out again a drawn frame.
        state.counters["laid_kpx"] =
            static_cast<double>(made->laidOut() - laidOutBefore) / std::max(drawn, 1.0) / 1000;
    }
    NoteLoad(state);
}
BENCHMARK(BM_IdlePose)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// One turned image laid out afresh and drawn, as a pose of the mascot's ring costs: a soft ring
// (a quarter of its box shows) of 141 x 141 pixels, turned a little further each time and
// tinted. Argument: 1 tinted, 0 not.
void BM_TurnedCopy(benchmark::State& state) {
    const bool tinted = state.range(0) != 0;
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 400, 400, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(target);
    constexpr int kSide = 141;
    SDL_Texture* ring =
        SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kSide, kSide);
    void* at = nullptr;
    int pitch = 0;
    SDL_LockTexture(ring, nullptr, &at, &pitch);
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(at) + y * pitch);
        for (int x = 0; x < kSide; ++x) {
            const float d = std::hypot(static_cast<float>(x) - 70, static_cast<float>(y) - 70);
            const float a = std::clamp(1 - std::fabs(d - 60) / 9, 0.f, 1.f);
            row[x] = (static_cast<std::uint32_t>(a * 255) << 24) | 0xFFFFFFu;
        }
    }
    SDL_UnlockTexture(ring);
    double pixels = 0;
    {
        engine::DrawnCopies copies(r);
        float angle = 0;
        for (auto _ : state) {
            angle += 0.023f;
            const float c = std::cos(angle) * kSide, s = std::sin(angle) * kSide;
            const engine::Vector2 across{c, s}, down{-s, c};
            const engine::Vector2 corner = engine::Vector2{200, 200} - (across + down) * 0.5f;
            const engine::PixelRect area{100, 100, 300, 300};
            const engine::DrawnCopies::Laid* laid =
                copies.Placed({"ring", 1, 0, 0, {}, tinted ? 0xF0B955C0u : 0xFFFFFFFFu}, ring,
                              kSide, kSide, corner, across, down, area);
            if (laid != nullptr) copies.Show(*laid, area.x0, area.y0);
            SDL_RenderFlush(r);
            copies.EndFrame();
            pixels += 200 * 200;
        }
    }
    state.counters["px_per_s"] = benchmark::Counter(pixels, benchmark::Counter::kIsRate);
    NoteLoad(state);
    SDL_DestroyTexture(ring);
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(target);
}
BENCHMARK(BM_TurnedCopy)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
