// What the page can read of the game in play (the browser test reads it through the page).
#pragma once

#include <deque>

#include <nlohmann/json.hpp>

#include "app/GameApp.h"

namespace web {

// `frame`, `time` (the game's, in seconds), `screen` (`width`, `height`), `top` (the screen on
// top), `now_Level_Index`, `Is_Game_Over`, `levelInPlay`, `progress` (`unlocked`, `nowLevelIndex`),
// `settings` (`soundState`, `bgmState`),
// `ads` (the stand-in SDK's `mode`, `requests` (`interstitial`, `rewarded`), `shows`, `rewards`,
// the `card` showing: `kind`, `closable`, and the interstitial `gate`: "open", or "locked" for 2 s
// after one went out; null with another SDK), `presented` (frames shown), `syncs` (writes of the
// data folder to the browser's storage) and `tickMs` (what each of the latest frames took, in
// milliseconds).
nlohmann::ordered_json StateJson(app::GameApp& game, int presented, int syncs,
                                 const std::deque<double>& tickMs);

}  // namespace web
