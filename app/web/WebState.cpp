// The page's view of the game: the runner's, with the page's own counts.
#include "app/web/WebState.h"

#include "app/GameState.h"

namespace web {

nlohmann::ordered_json StateJson(app::GameApp& game, int presented, int syncs,
                                 const std::deque<double>& tickMs) {
    nlohmann::ordered_json out = app::GameStateJson(game, {});
    out["presented"] = presented;
    out["syncs"] = syncs;
    out["tickMs"] = tickMs;
    return out;
}

}  // namespace web
