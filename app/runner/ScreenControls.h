// The screens as a script sees them: where a named control or a level entry is on the screen,
// and the screens' state for a dump.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"

namespace runner {

// A control's rectangle in script pixels (top-left origin, y down).
struct ScreenBox {
    float x = 0, y = 0, width = 0, height = 0;
    engine::Vector2 centre() const { return {x + width / 2, y + height / 2}; }
};

// The first active control (button, toggle, list) named `name` on the canvas; none when no such
// control shows.
std::optional<ScreenBox> ControlBox(engine::Scene& scene, const std::string& name);
// The level entry showing level number `number` (index + 1) on the level select; none when its
// row is not in view.
std::optional<ScreenBox> LevelEntryBox(engine::Scene& scene, int number);
// The level list's viewport; none when the level select does not show.
std::optional<ScreenBox> LevelListBox(engine::Scene& scene);

// "screens": the screen on top and the stack's depth, the controls in view with their boxes,
// the settings switches, the level entries in view with their states, the toasts shown since the
// previous dump. Null members when the game has no screens.
nlohmann::ordered_json ScreensState(engine::Scene& scene);

}  // namespace runner
