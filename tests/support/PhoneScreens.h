// The screen sizes the layout is checked at (phones with their system bars, a tablet) and the
// game started on one of them with its screens, as a returning player sees it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runner/ScreenControls.h"
#include "engine/platform/Platform.h"
#include "engine/ui/RectTransform.h"
#include "game/screens/BaseContext.h"
#include "game/screens/ContextManager.h"
#include "tests/support/GameHarness.h"

namespace testsupport {

struct ScreenSize {
    int width;
    int height;
    engine::SafeInsets insets;
    std::string name() const {
        std::string n = std::to_string(width) + "x" + std::to_string(height);
        if (insets != engine::SafeInsets{})
            n += "_bars" + std::to_string(insets.top) + "_" + std::to_string(insets.bottom);
        return n;
    }
};

// A 20:9 and a 19.5:9 phone with a status bar and camera hole (110 px) and a gesture bar (60 px).
inline constexpr engine::SafeInsets kPhoneBars{110, 0, 60, 0};

// The game with its screens on the shipped assets, past the splash as a returning player.
class ScreensGame {
public:
    explicit ScreensGame(const ScreenSize& size)
        : h(PLUGBOARD_ASSETS_DIR, size.width, size.height, scene::Screens::IfPresent) {
        h.platform.SetSafeAreaInsets(size.insets);
        h.Start();
        h.saved().first_Game_b = false;
        h.Millis(2500);
    }
    ~ScreensGame() { h.Stop(); }

    // Starts level `index` on the game screen (as Restart does) and waits out its opening.
    void StartLevel(int index) {
        h.game().now_Level_Index = index;
        h.game().To_Retry_Level();
        if (!onGameScreen_) {
            Singleton<ContextManager>::Instance()->Push(std::make_unique<GameViewContext>());
            onGameScreen_ = true;
        }
        h.Millis(200 * static_cast<int>(h.board().NowLevel->answerBlocks.size()) + 500);
    }

    // Every control that shows, as the runner's dump has them: name and box in screen pixels
    // from the top-left. A control inside a clipping list (a level entry) counts only as far
    // as the list shows it, which is all of it a touch can reach.
    struct Control {
        std::string name;
        engine::UiRect box;  // top-left origin, y down
    };
    std::vector<Control> Controls() {
        const nlohmann::ordered_json screens = runner::ScreensState(*h.scene);
        std::vector<Control> out;
        std::optional<engine::UiRect> list;
        for (const auto& c : screens["controls"]) {
            const auto& b = c["box"];
            const engine::UiRect r{b[0].get<float>(), b[1].get<float>(), b[2].get<float>(),
                                   b[3].get<float>()};
            if (c["name"] == "ScrollView") list = r;
            out.push_back({c["name"].get<std::string>(), r});
        }
        if (list) {
            for (Control& c : out) {
                if (c.name != "LevelButton") continue;
                const float x0 = std::max(c.box.x, list->x), y0 = std::max(c.box.y, list->y);
                const float x1 = std::min(c.box.xMax(), list->xMax());
                const float y1 = std::min(c.box.yMax(), list->yMax());
                c.box = {x0, y0, std::max(x1 - x0, 0.f), std::max(y1 - y0, 0.f)};
            }
            std::erase_if(out,
                          [](const Control& c) { return c.box.width <= 0 || c.box.height <= 0; });
        }
        return out;
    }

    GameHarness h;

private:
    bool onGameScreen_ = false;
};

}  // namespace testsupport
