// ScreenControls: canvas rectangles turned into script pixels.
#include "app/runner/ScreenControls.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/PointerTarget.h"
#include "engine/ui/RectTransform.h"
#include "game/save/GameDataManager.h"
#include "game/screens/ContextManager.h"
#include "game/screens/levelselect/LevelItem.h"
#include "game/screens/levelselect/LevelObject.h"
#include "game/screens/levelselect/ScrollView.h"
#include "game/screens/settings/SettingView.h"

namespace runner {
namespace {

using json = nlohmann::ordered_json;

// Lays the canvas out for the screen (once per question) and returns the fit, or none without a
// canvas.
std::optional<engine::CanvasFit> LaidOut(engine::Scene& scene) {
    // The canvas is found by its component type. Without one there is no fit, and BoxOf then gives
    // no box for any object.
    engine::Canvas* canvas = scene.FindObjectOfType<engine::Canvas>();
    if (canvas == nullptr) return std::nullopt;
    const engine::Platform& p = scene.platform();
    const engine::CanvasFit fit = canvas->FitFor(p.ScreenWidth(), p.ScreenHeight());
    // The layout must run before rectangles are read, so each public function here calls this
    // first and passes the same fit on to BoxOf.
    canvas->Layout(fit);
    return fit;
}

// Gives none without a fit, without a RectTransform, or when the object or one of its parents is
// inactive. The box is not clipped to the screen.
std::optional<ScreenBox> BoxOf(engine::Scene& scene, const std::optional<engine::CanvasFit>& fit,
                               const engine::GameObject& o) {
    const auto* rect = o.GetComponent<engine::RectTransform>();
    if (!fit || rect == nullptr || !o.activeInHierarchy()) return std::nullopt;
    const engine::UiRect r = engine::Canvas::ScreenRectOf(*rect, *fit);
    const float h = static_cast<float>(scene.platform().ScreenHeight());
    // The canvas rectangle starts at its bottom edge, the script's box at its top edge. On a 1920
    // high screen, y 100 with height 200 has its top at 300 from the bottom, so the box starts at
    // 1920 - 300 = 1620.
    return ScreenBox{r.x, h - (r.y + r.height), r.width, r.height};
}

// Walks depth first, a parent before its children. An inactive or dying object cuts off its whole
// subtree, so nothing below it is listed.
void Collect(const engine::GameObject& o, std::vector<const engine::GameObject*>& out) {
    if (!o.activeSelf() || o.pendingDestroy()) return;
    if (o.GetComponent<engine::PointerTarget>() != nullptr) out.push_back(&o);
    for (engine::Transform* c : o.transform().children())
        Collect(c->gameObject(), out);
}

// The pointers are borrowed from the scene. Use them before another frame runs, as a frame may
// destroy the objects.
std::vector<const engine::GameObject*> Controls(engine::Scene& scene) {
    std::vector<const engine::GameObject*> out;
    if (const engine::GameObject* canvas = scene.Find("Canvas")) Collect(*canvas, out);
    return out;
}

json BoxJson(const ScreenBox& b) {
    return json::array({b.x, b.y, b.width, b.height});
}

// Any state besides Current and Won reads as "locked", so a state added to the enum needs its own
// case here.
const char* StateName(LevelObject::State s) {
    switch (s) {
        case LevelObject::State::Current:
            return "current";
        case LevelObject::State::Won:
            return "won";
        default:
            return "locked";
    }
}

// A list that exists but is hidden counts as no list, which makes the level functions below answer
// none.
ScrollView* ShownList(engine::Scene& scene) {
    ScrollView* list = scene.FindObjectOfType<ScrollView>();
    return list != nullptr && list->gameObject().activeInHierarchy() ? list : nullptr;
}

}  // namespace

// When several controls share a name, the first in Collect's order decides; later ones are not
// tried even if it has no box.
std::optional<ScreenBox> ControlBox(engine::Scene& scene, const std::string& name) {
    const std::optional<engine::CanvasFit> fit = LaidOut(scene);
    for (const engine::GameObject* o : Controls(scene)) {
        if (o->name() == name) return BoxOf(scene, fit, *o);
    }
    return std::nullopt;
}

std::optional<ScreenBox> LevelEntryBox(engine::Scene& scene, int number) {
    ScrollView* list = ShownList(scene);
    if (list == nullptr) return std::nullopt;
    const std::optional<engine::CanvasFit> fit = LaidOut(scene);
    for (engine::ScrollCell* cell : list->ActiveCells()) {
        if (!cell->gameObject().activeInHierarchy()) continue;
        // The cast is unchecked: it relies on the list's cells being LevelItem objects.
        for (const auto& h : static_cast<LevelItem*>(cell)->levelObjects) {
            // Scripts count levels from 1 and the game from 0, so number 5 looks for levelIndex 4.
            // Empty places in a row are null and are passed over.
            if (const LevelObject* e = h.get(); e != nullptr && e->levelIndex == number - 1)
                return BoxOf(scene, fit, e->gameObject());
        }
    }
    return std::nullopt;
}

std::optional<ScreenBox> LevelListBox(engine::Scene& scene) {
    ScrollView* list = ShownList(scene);
    return list != nullptr ? BoxOf(scene, LaidOut(scene), list->gameObject()) : std::nullopt;
}

// Asking has effects: the canvas is laid out and the recorded toasts are taken.
json ScreensState(engine::Scene& scene) {
    json out;
    ContextManager* stack = Singleton<ContextManager>::Instance();
    if (stack == nullptr) {
        out["top"] = nullptr;
        out["depth"] = 0;
    } else {
        // An empty stack also gives a null top, just as a missing one does.
        const BaseContext* top = stack->PeekOrNull();
        out["top"] = top != nullptr ? json(top->ViewType().Name) : json(nullptr);
        out["depth"] = stack->Depth();
    }
    const std::optional<engine::CanvasFit> fit = LaidOut(scene);
    json controls = json::array();
    for (const engine::GameObject* o : Controls(scene)) {
        // A control without a box is left out altogether, not listed with a null box.
        if (const std::optional<ScreenBox> b = BoxOf(scene, fit, *o))
            controls.push_back({{"name", o->name()}, {"box", BoxJson(*b)}});
    }
    out["controls"] = controls;

    const SettingView* panel = scene.FindObjectOfType<SettingView>();
    const GameDataManager* data = GameDataManager::Instance();
    // The switches come from the saved settings, not from the panel, so they are reported while
    // the panel is closed. Without a data manager both read false.
    out["settings"] = {{"shown", panel != nullptr},
                       {"sound", data != nullptr && data->nowGameSetting.soundState},
                       {"music", data != nullptr && data->nowGameSetting.bgmState}};

    // Without a shown list this stays an empty array, and the "scroll" member is missing from the
    // result.
    json entries = json::array();
    if (ScrollView* list = ShownList(scene)) {
        for (engine::ScrollCell* cell : list->ActiveCells()) {
            if (!cell->gameObject().activeInHierarchy()) continue;
            for (const auto& h : static_cast<LevelItem*>(cell)->levelObjects) {
                const LevelObject* e = h.get();
                if (e == nullptr) continue;
                const std::optional<ScreenBox> b = BoxOf(scene, fit, e->gameObject());
                if (!b) continue;
                entries.push_back({{"number", e->levelIndex + 1},
                                   {"state", StateName(e->state())},
                                   {"row", cell->Index()},
                                   {"box", BoxJson(*b)}});
            }
        }
        // Sorting by level number keeps the dump independent of the order in which the list holds
        // its active cells.
        std::sort(entries.begin(), entries.end(),
                  [](const json& a, const json& b) { return a["number"] < b["number"]; });
        out["scroll"] = list->ScrollPosition();
    }
    out["levelEntries"] = entries;

    json toasts = json::array();
    for (const auto& t : scene.platform().recordedToasts().Take())
        toasts.push_back(t.text);
    out["toasts"] = toasts;
    return out;
}

}  // namespace runner
