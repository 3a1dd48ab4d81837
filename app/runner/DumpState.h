// The runner's dump: the state of the game in play as one JSON object.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/runner/GameSession.h"
#include "engine/render/Color.h"

namespace runner {

// Screen points are script pixels (origin top-left). Grid rows run from the board's bottom row
// (row 0) up; each row lists the top cell type of columns 0..6. Parts the game has not built
// yet (no level in play, no camera) are null or empty.
nlohmann::ordered_json DumpState(GameSession& session, const std::vector<std::string>& events);

// "#RRGGBB" of a colour's first three channels, each rounded to 0..255.
std::string HtmlRgb(engine::Color c);

}  // namespace runner
