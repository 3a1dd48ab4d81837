// A level-select-like list (13 rows of four numbered entries under a title bar) scrolled by a
// finger on a 1080 x 1920 screen: one frame of logic, the draw list, and drawing it off-screen.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RecyclingScrollList.h"

namespace {

using namespace engine;

// The screen's size in pixels, used alike for the platform, the draw list and the off-screen
// renderer, so that all three agree.
constexpr int kWidth = 1080, kHeight = 1920;
constexpr int kRows = 13, kEntries = 4;

// One recycled row. The list calls UpdateContent again when a cell is given another index, so the
// row keeps its objects and only its texts change.
class RowCell : public ScrollCell {
public:
    // The labels from left to right, in the order the row template adds them; UpdateContent counts
    // on that order.
    std::vector<Handle<Label>> numbers;
    void UpdateContent(int index) override {
        // Numbers run down from the highest index: index 12 shows 1 to 4, index 0 shows (13 - 1 -
        // 0) * 4 + 1 = 49 up to 52.
        for (std::size_t k = 0; k < numbers.size(); ++k)
            numbers[k]->text =
                std::to_string((kRows - 1 - index) * kEntries + 1 + static_cast<int>(k));
    }
};

// Owns the platform and the scene built on it, and plays the finger. Start has to come once before
// the first DragFrame, as it fills the list and puts the finger down.
class ScrollingScreen {
public:
    ScrollingScreen() : platform_(PLUGBOARD_ASSETS_DIR) {
        platform_.SetScreenSize(kWidth, kHeight);
        scene_ = std::make_unique<Scene>(&platform_);
        Scene::BuildBatch batch(*scene_);
        GameObject& cam = scene_->CreateGameObject("Main Camera");
        camera_ = &cam.AddComponent<Camera>([](Camera& c) { c.orthographicSize = 9.6f; });
        GameObject& root = scene_->CreateGameObject("Canvas");
        root.AddComponent<Canvas>([](Canvas& c) { c.defaultFont = "Quicksand-Bold"; });
        GameObject& title = scene_->CreateGameObject("Title", &root.transform());
        title.AddComponent<RectTransform>([](RectTransform& r) {
            // A bar 300 high hung from the top edge; the list below stops at the same -300, so the
            // two meet without overlapping.
            r.Stretch({0, 1}, {1, 1}, {0, -300}, {0, 0});
        });
        title.AddComponent<Image>([](Image& i) { i.color = Color(0.9f, 0.5f, 0.2f); });
        GameObject& view = scene_->CreateGameObject("List", &root.transform());
        view.AddComponent<RectTransform>([](RectTransform& r) {
            r.Stretch({0, 0}, {1, 1}, {0, 0}, {0, -300});
        });
        list_ = &view.AddComponent<RecyclingScrollList>([](RecyclingScrollList& l) {
            // Builds one row whenever the list needs a new cell. It captures nothing from the
            // constructor, so it can still run after the constructor has returned.
            l.cellTemplate = Template("Row", [](Scene& s, Transform* parent) -> GameObject& {
                GameObject& row = s.CreateGameObject("Row", parent);
                RowCell& cell = row.AddComponent<RowCell>();
                for (int k = 0; k < kEntries; ++k) {
                    GameObject& entry = s.CreateGameObject("levelObject", &row.transform());
                    entry.AddComponent<RectTransform>([k](RectTransform& r) {
                        // Centres at -360, -120, 120 and 360: entries 220 wide at a step of 240,
                        // with gaps of 20.
                        r.Place({0.5f, 0.5f}, {220, 220},
                                {-360.0f + 240.0f * static_cast<float>(k), 0});
                    });
                    entry.AddComponent<Image>([](Image& i) { i.color = Color(0.2f, 0.4f, 0.8f); });
                    entry.AddComponent<Button>();
                    GameObject& number = s.CreateGameObject("Number", &entry.transform());
                    number.AddComponent<RectTransform>([](RectTransform& r) {
                        r.Stretch({0, 0}, {1, 1});
                    });
                    cell.numbers.push_back(
                        s.HandleOf(number.AddComponent<Label>([](Label& l) { l.fontSize = 80; })));
                }
                return row;
            });
        });
    }

    void Start() {
        list_->SetCellSize(300);
        list_->SetSpacing(20);
        list_->UpdateContents(kRows);
        // Row 6 is the middle one of 0 to 12, which leaves rows to scroll to both ways.
        list_->JumpTo(6, 0.5f);
        // The press gets a frame of its own, so the moves that follow belong to a touch already
        // held. It is never lifted.
        platform_.Input().TouchDown(0, {540, y_});
        Frame();
    }
    // The finger moves 40 units a frame, turning after 900, so the rows pass by and recycle.
    void DragFrame() {
        y_ += up_ ? 40.0f : -40.0f;
        // The turn comes one step past the limit: up from 600 to 1520, then down to 560, and so
        // on. The next step is back inside the limits, so the direction cannot flip twice in a
        // row.
        if (y_ > 1500 || y_ < 600) up_ = !up_;
        platform_.Input().TouchMove(0, {540, y_});
        Frame();
    }
    void Build(DrawList& list) { BuildDrawList(*scene_, *camera_, kWidth, kHeight, list); }
    std::size_t objects() const { return scene_->objectCount(); }
    int cells() const { return list_->createdCells(); }
    float position() const { return list_->ScrollPosition(); }

private:
    // Microseconds, one frame at 60 a second.
    void Frame() { scene_->Tick(16'667); }

    // Declared before the scene, which holds a pointer to it, and so destroyed after it.
    HeadlessPlatform platform_;
    std::unique_ptr<Scene> scene_;
    // Borrowed, like list_: the scene owns both components.
    Camera* camera_ = nullptr;
    RecyclingScrollList* list_ = nullptr;
    float y_ = 600;
    bool up_ = true;
};

// The goal: at most 4 ms a frame, and no object made once the first screen is up.
void BM_ScrollListDragFrame(benchmark::State& state) {
    ScrollingScreen screen;
    screen.Start();
    OffscreenRenderer out(kWidth, kHeight, PLUGBOARD_ASSETS_DIR);
    DrawList list;
    for (int i = 0; i < 60; ++i) {  // glyphs rasterised, every row seen once
        screen.DragFrame();
        screen.Build(list);
        out.Draw(list);
    }
    // Counted after the warm-up, so that objects_made holds only what the timed frames created.
    const std::size_t objects = screen.objects();
    double travel = 0;
    for (auto _ : state) {
        const float before = screen.position();
        screen.DragFrame();
        // The absolute value, as the strokes up and down would otherwise cancel out.
        travel += std::abs(screen.position() - before);
        screen.Build(list);
        out.Draw(list);
        benchmark::ClobberMemory();
    }
    // Canvas units the list moved a frame (the finger's 40: it really scrolled).
    state.counters["travel"] = travel / static_cast<double>(state.iterations());
    state.counters["cells"] = screen.cells();
    // Converted before subtracting: the counts are unsigned, and a drop would wrap round to a huge
    // number.
    state.counters["objects_made"] =
        static_cast<double>(screen.objects()) - static_cast<double>(objects);
}
BENCHMARK(BM_ScrollListDragFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
