// The game's state as one JSON object, read from the game's own managers: what the runner's
// dump prints and what the page's test hooks read, so both see the same game.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"
#include "engine/render/Color.h"

namespace app {

// `frame`, `time` (the game's, in seconds), `screen` (`width`, `height`, `safeArea` as x, y, w,
// h), `camera`, `now_Level_Index`, `Is_Game_Over`, `Is_Game_Paused`, `levelInPlay`, `events`
// (the front end's record, given), the level's `pieces` and `solution`, `grid`, `inputBlocks`,
// `blockLayer`, `progress` (`unlocked`, `nowLevelIndex`), `settings` (`soundState`, `bgmState`),
// `top` (the screen on top), `screens` (the controls and level entries showing) and `ads` (the
// stand-in SDK's counts, gate and card; null with another SDK).
//
// Screen points are script pixels (origin top-left). Grid rows run from the board's bottom row
// (row 0) up; each row lists the top cell type of columns 0..6. Parts the game has not built
// yet (no level in play, no camera) are null or empty.
nlohmann::ordered_json GameStateJson(GameApp& game, const std::vector<std::string>& events);

// "#RRGGBB" of a colour's first three channels, each rounded to 0..255.
std::string HtmlRgb(engine::Color c);

}  // namespace app
