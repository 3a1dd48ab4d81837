// The runner's dump: the game's state with the events the script's actions raised.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/GameState.h"
#include "app/runner/GameSession.h"

namespace runner {

inline nlohmann::ordered_json DumpState(GameSession& session,
                                        const std::vector<std::string>& events) {
    return app::GameStateJson(session.app(), events);
}

using app::HtmlRgb;

}  // namespace runner
