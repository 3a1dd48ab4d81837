// What the page can read of the game in play (the browser test reads it through the page).
#pragma once

#include <deque>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"

namespace web {

// The game's state as the runner's dump gives it (app/GameState.h), with `presented` (frames
// shown), `syncs` (writes of the data folder to the browser's storage) and `tickMs` (what each of
// the latest frames took, in milliseconds).
nlohmann::ordered_json StateJson(app::GameApp& game, int presented, int syncs,
                                 const std::deque<double>& tickMs);

}  // namespace web
