// A text-heavy 1080 x 1920 UI frame (a level-select-like grid of 52 numbered entries over
// panels, with titles and captions): the canvas pass alone, the whole frame drawn off-screen,
// and the first frame of a fresh canvas (font read, glyphs rasterised), as at start-up.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichLabel.h"

namespace {

using namespace engine;

constexpr int kWidth = 1080, kHeight = 1920;

class TextScreen {
public:
    TextScreen() : platform_(PLUGBOARD_ASSETS_DIR) {
        platform_.SetScreenSize(kWidth, kHeight);
        scene_ = std::make_unique<Scene>(&platform_);
        Scene::BuildBatch batch(*scene_);
        GameObject& cam = scene_->CreateGameObject("Main Camera");
        camera_ = &cam.AddComponent<Camera>([](Camera& c) { c.orthographicSize = 9.6f; });
        GameObject& root = scene_->CreateGameObject("Canvas");
        root.AddComponent<Canvas>([](Canvas& c) { c.defaultFont = "Quicksand-Bold"; });
        auto digits = std::make_shared<SpriteSet>();
        digits->name = "digits";
        for (int d = 0; d < 10; ++d)
            digits->sprites.push_back({"ui/pointer", 60, 90, 100});

        Add(root, "Title", {0.5f, 1}, {1000, 160}, {0, -120}, [](GameObject& o) {
            o.AddComponent<Label>([](Label& l) {
                l.text = "Choose a level";
                l.fontSize = 96;
            });
        });
        for (int i = 0; i < 52; ++i) {
            const int row = i / 4, col = i % 4;
            Add(root, "Entry", {0.5f, 1}, {220, 120},
                {-360.0f + 240.0f * static_cast<float>(col),
                 -320.0f - 120.0f * static_cast<float>(row)},
                [&](GameObject& o) {
                    o.AddComponent<Image>([](Image& img) { img.color = Color(0.2f, 0.4f, 0.8f); });
                    o.AddComponent<Button>();
                    GameObject& number = scene_->CreateGameObject("Number", &o.transform());
                    number.AddComponent<RectTransform>([](RectTransform& r) {
                        r.Stretch({0, 0}, {1, 1});
                    });
                    number.AddComponent<Label>([&](Label& l) {
                        l.text = "Level " + std::to_string(i + 1);
                        l.fontSize = 40;
                    });
                });
        }
        Add(root, "Caption", {0.5f, 0}, {1000, 120}, {0, 80}, [&](GameObject& o) {
            o.AddComponent<RichLabel>([&](RichLabel& l) {
                l.text = "Sound on, music on, privacy policy <sprite=4><sprite=2>";
                l.fontSize = 36;
                l.spriteSet = digits;
            });
        });
    }

    void Build(DrawList& list) { BuildDrawList(*scene_, *camera_, kWidth, kHeight, list); }
    void Frame() { scene_->Tick(16'667); }

private:
    template <class Fill>
    void Add(GameObject& parent, const char* name, Vector2 anchor, Vector2 size, Vector2 at,
             Fill fill) {
        GameObject& o = scene_->CreateGameObject(name, &parent.transform());
        o.AddComponent<RectTransform>([&](RectTransform& r) { r.Place(anchor, size, at); });
        fill(o);
    }

    HeadlessPlatform platform_;
    std::unique_ptr<Scene> scene_;
    Camera* camera_ = nullptr;
};

// Layout and the UI pass into the draw list: what every loop frame costs, changed or not.
void BM_TextUiDrawList(benchmark::State& state) {
    TextScreen screen;
    DrawList list;
    screen.Build(list);
    for (auto _ : state) {
        screen.Frame();
        screen.Build(list);
        benchmark::DoNotOptimize(list.hash);
    }
    state.counters["commands"] = static_cast<double>(list.commands.size());
    state.counters["vertices"] = static_cast<double>(list.vertices.size());
}
BENCHMARK(BM_TextUiDrawList)->Unit(benchmark::kMicrosecond);

// The whole frame: step, draw list and drawing it from scratch on the software renderer.
void BM_TextUiFrameDrawn(benchmark::State& state) {
    TextScreen screen;
    OffscreenRenderer out(kWidth, kHeight, PLUGBOARD_ASSETS_DIR);
    out.renderer().SetPrefixCacheEnabled(false);
    DrawList list;
    screen.Build(list);
    out.Draw(list);
    for (auto _ : state) {
        screen.Frame();
        screen.Build(list);
        out.Draw(list);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TextUiFrameDrawn)->Unit(benchmark::kMillisecond);

// A fresh canvas's first frame: the font file read and parsed, every glyph rasterised into the
// atlas, the atlas made a texture, the frame drawn. The text part of the start-up budget.
void BM_TextUiFirstFrame(benchmark::State& state) {
    OffscreenRenderer out(kWidth, kHeight, PLUGBOARD_ASSETS_DIR);
    double atlasBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto screen = std::make_unique<TextScreen>();
        DrawList list;
        state.ResumeTiming();
        screen->Build(list);
        out.Draw(list);
        benchmark::ClobberMemory();
        state.PauseTiming();
        atlasBytes = 0;
        for (const auto& [name, image] : list.generated)
            atlasBytes += static_cast<double>(image->alpha.size());
        screen.reset();
        state.ResumeTiming();
    }
    // The atlases' own bytes, one a pixel (the textures made of them take four).
    state.counters["atlasKiB"] = atlasBytes / 1024;
}
BENCHMARK(BM_TextUiFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
