// The game's state as JSON, from its managers and the level in play.
#include "app/GameState.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "app/runner/ScreenControls.h"
#include "engine/platform/StandInAdSdk.h"
#include "engine/render/Camera.h"
#include "game/ads/AdsManager.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/Block.h"
#include "game/puzzle/BoardManager.h"
#include "game/puzzle/Level.h"
#include "game/save/GameDataManager.h"
#include "game/screens/BaseContext.h"
#include "game/screens/ContextManager.h"

namespace app {

namespace {

using json = nlohmann::ordered_json;

// The shortest text that reads back as the float, so 0.1f prints as 0.1 and not as the
// double nearest to it. (Not std::to_chars: the web's C++ library has no float form of it.)
double Clean(float f) {
    // NaN and infinity have no shortest decimal text to search for, so they pass straight through;
    // the JSON library writes them as null.
    if (!std::isfinite(f)) return f;
    char buf[32];
    // Tries one significant digit more each time until the text reads back as the same float. 0.1f
    // stops at once with "0.1"; a third needs eight digits, 0.33333334. Nine digits are enough for
    // any finite float, so buf holds a matching text even when the loop runs to its end.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(f));
        if (std::strtof(buf, nullptr) == f) break;
    }
    // The text is read as a double because JSON numbers are stored as doubles: widening the float
    // itself would bring back its digits of noise.
    return std::strtod(buf, nullptr);
}

json Vec(engine::Vector2 v) {
    return json::array({Clean(v.x), Clean(v.y)});
}
json Vec(engine::Vector3 v) {
    return json::array({Clean(v.x), Clean(v.y), Clean(v.z)});
}

// In script pixels: from the top-left, as in a screenshot (the game counts from the bottom-left).
json ScreenOf(const engine::Camera* camera, engine::Vector3 world) {
    // Without a camera there is no projection, and the dump shows null in place of a point.
    if (camera == nullptr) return nullptr;
    const engine::Vector3 s = camera->WorldToScreenPoint(world);
    // Only y is flipped: on a screen 1920 pixels high, a point 1900 up from the bottom comes out
    // at y 20.
    return Vec(engine::Vector2{s.x, static_cast<float>(camera->pixelHeight()) - s.y});
}

bool AllCellsOnBoard(const Block& b) {
    // all_of is true for an empty range, so without this test a block with no cells would count as
    // placed.
    if (b.blockTiles.empty()) return false;
    // An empty handle counts as a cell off the board, which makes the whole block count as off it.
    return std::all_of(b.blockTiles.begin(), b.blockTiles.end(),
                       [](const engine::Handle<BlockTile>& t) { return t && t->isOnBoard; });
}

// One entry of "pieces". The index is the block's place in the level's answerBlocks, the same
// number that "inputBlocks" uses to refer to it.
json Piece(const BoardManager& board, const Block& b, std::size_t index,
           const engine::Camera* camera) {
    const engine::Transform& t = b.transform();
    // A negative index turns into a huge unsigned one here, so the single upper bound test below
    // rejects it as well.
    const std::size_t prefab = static_cast<std::size_t>(b.prefabIndex);
    // Stays null for a block without a background renderer.
    json tint = nullptr;
    if (const engine::SpriteRenderer* bg = b.bg.get())
        tint = {{"color", HtmlRgb(bg->color)}, {"alpha", Clean(bg->color.a)}};
    // "local", "world" and "screen" give one position three ways: relative to the parent, in the
    // world and in script pixels. "template" is null when the prefab index is out of range or its
    // slot is empty.
    return {
        {"index", index},
        {"prefabIndex", b.prefabIndex},
        {"template", prefab < board.blockPrefabLists.size() && board.blockPrefabLists[prefab]
                         ? json(board.blockPrefabLists[prefab]->name())
                         : json(nullptr)},
        {"size", Vec(b.size)},
        {"angle", Clean(t.localEulerZ())},
        {"local", Vec(t.localPosition())},
        {"world", Vec(t.position())},
        {"screen", ScreenOf(camera, t.position())},
        {"basePosition", Vec(b.basePosition)},
        {"onBoard", AllCellsOnBoard(b)},
        {"moving", b.IsMoving()},
        {"tint", tint},
    };
}

// The outer array is indexed by row and the inner by column, while TopAt takes the column first:
// rows[2][5] comes from TopAt({5, 2}).
json Grid(const BoardManager& board) {
    json rows = json::array();
    for (int r = 0; r < GameConstManager::BoardSizeNum; ++r) {
        json row = json::array();
        for (int c = 0; c < GameConstManager::BoardSizeNum; ++c) {
            try {
                // A square that throws is caught on its own, so the row keeps its length and the
                // columns after it keep their places.
                row.push_back(static_cast<int>(board.TopAt({c, r}).blockType));
            } catch (const std::out_of_range&) {
                row.push_back(nullptr);  // the square's cell is gone: worth seeing in a report
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

json Progress() {
    GameDataManager* data = GameDataManager::Instance();
    if (data == nullptr || data->levelDatas == nullptr) return nullptr;
    json unlocked = json::array();
    for (const LevelData& d : data->levelDatas->levelDataList) {
        if (d.unlock) unlocked.push_back(d.levelIndex);
    }
    return {{"unlocked", unlocked}, {"nowLevelIndex", data->GetNowLevelIndex()}};
}

// The stand-in SDK's counts and card; null with another SDK.
json Ads(const engine::AdSdk& installed) {
    // The pointer form of dynamic_cast gives null for another SDK type instead of throwing.
    const auto* sdk = dynamic_cast<const engine::StandInAdSdk*>(&installed);
    if (sdk == nullptr) return nullptr;
    const engine::StandInAdSdk::Counts n = sdk->counts();
    json card = nullptr;
    if (const std::optional<engine::StandInAdSdk::Card> c = sdk->Current()) {
        // The time left is rounded to milliseconds, so 1.23456 is written as 1.235.
        card = {
            {"kind", c->kind == engine::StandInAdSdk::Kind::Rewarded ? "rewarded" : "interstitial"},
            {"secondsLeft", std::round(c->secondsLeft * 1000) / 1000},
            {"closable", c->closable},
            {"waiting", sdk->waiting()}};
    }
    // The gate belongs to the game's manager, not to the SDK, so it can be null while the counts
    // beside it are filled in.
    const AdsManager* ads = AdsManager::Instance();
    return {
        {"mode", sdk->settings().name},
        {"requests", {{"interstitial", n.interstitialRequests}, {"rewarded", n.rewardedRequests}}},
        {"shows", n.shows},
        {"rewards", n.rewards},
        {"failures", n.failures},
        {"gate",
         ads == nullptr ? json(nullptr) : json(ads->isShowInterstitialAd ? "open" : "locked")},
        {"card", card}};
}

json Settings() {
    const GameDataManager* data = GameDataManager::Instance();
    if (data == nullptr) return nullptr;
    return {{"soundState", data->nowGameSetting.soundState},
            {"bgmState", data->nowGameSetting.bgmState}};
}

json TopScreen() {
    // No manager and no screen on the stack both end as null.
    const ContextManager* stack = Singleton<ContextManager>::Instance();
    const BaseContext* top = stack != nullptr ? stack->PeekOrNull() : nullptr;
    return top != nullptr ? json(top->ViewType().Name) : json(nullptr);
}

}  // namespace

std::string HtmlRgb(engine::Color c) {
    // Clamping comes before scaling, so a channel outside 0..1 still fits two hex digits. 0.5
    // becomes 127.5, which lround takes up to 128, written as 80.
    auto byte = [](float v) {
        return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    // Exactly enough for the hash sign, six digits and the closing zero.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}

// The app must be running: scene() dereferences a pointer that is null before Start and after End.
json GameStateJson(GameApp& game, const std::vector<std::string>& events) {
    engine::Scene& scene = game.scene();
    const engine::Camera* camera = engine::Camera::main();
    // An ordered object keeps its keys as they are first assigned, so the order of the statements
    // below is the order of the output.
    json out;
    out["frame"] = scene.frameCount();
    out["time"] = scene.time();
    const int w = game.platform().ScreenWidth(), h = game.platform().ScreenHeight();
    // In script pixels (top-left origin), as the controls' boxes are.
    const engine::SafeInsets in = game.platform().SafeAreaInsets().For(w, h);
    // The safe area is the screen less its insets: 110 at the top and 60 at the bottom of
    // 1080x1920 give [0, 110, 1080, 1750].
    out["screen"] = {{"width", w},
                     {"height", h},
                     {"safeArea", json::array({in.left, in.top, w - in.left - in.right,
                                               h - in.top - in.bottom})}};
    out["camera"] = camera == nullptr ? json(nullptr)
                                      : json{{"position", Vec(camera->transform().position())},
                                             {"halfHeight", Clean(camera->orthographicSize)}};
    const GameManager* manager = GameManager::Instance();
    // Both arms are wrapped in json because the conditional operator needs one common type.
    out["now_Level_Index"] = manager ? json(manager->now_Level_Index) : json(nullptr);
    out["Is_Game_Over"] = manager ? json(manager->Is_Game_Over) : json(nullptr);
    out["Is_Game_Paused"] = manager ? json(manager->Is_Game_Paused) : json(nullptr);
    const BoardManager* inPlay = BoardManager::Instance();
    out["levelInPlay"] = inPlay != nullptr && inPlay->NowLevel.get() != nullptr;
    out["events"] = events;

    // These starting values are what the dump shows without a board: empty lists for the pieces
    // and the placed blocks, null for the rest. A board with no level fills in the grid and the
    // layer but leaves the pieces empty and the solution null.
    json pieces = json::array();
    json solution = nullptr;
    json grid = nullptr;
    json placed = json::array();
    json layer = nullptr;
    if (const BoardManager* board = BoardManager::Instance()) {
        grid = Grid(*board);
        layer = board->blockLayer;
        if (const Level* level = board->NowLevel.get()) {
            for (std::size_t k = 0; k < level->answerBlocks.size(); ++k) {
                const Block* b = level->answerBlocks[k].get();
                // A missing block still takes its slot as null; skipping it would shift the later
                // pieces away from the indexes in "inputBlocks".
                pieces.push_back(b ? Piece(*board, *b, k, camera) : json(nullptr));
            }
            json positions = json::array();
            for (engine::Vector2 p : level->answerPosition)
                positions.push_back(Vec(p));
            json directions = json::array();
            for (float d : level->answerDirection)
                directions.push_back(Clean(d));
            solution = {{"answerPosition", positions}, {"answerDirection", directions}};
        }
        for (const engine::Handle<Block>& h : board->inputBlocks) {
            json index = nullptr;  // not a tray piece of the level in play
            if (const Level* level = board->NowLevel.get()) {
                // Looks the placed block up by handle among the level's pieces: a match with
                // answerBlocks[2] is written as 2.
                auto it = std::find(level->answerBlocks.begin(), level->answerBlocks.end(), h);
                if (it != level->answerBlocks.end()) index = it - level->answerBlocks.begin();
            }
            placed.push_back(index);
        }
    }
    out["pieces"] = pieces;
    out["solution"] = solution;
    out["grid"] = grid;
    out["inputBlocks"] = placed;
    out["blockLayer"] = layer;
    out["progress"] = Progress();
    out["settings"] = Settings();
    out["top"] = TopScreen();
    out["screens"] = runner::ScreensState(scene);
    out["ads"] = Ads(game.platform().Ads());
    return out;
}

}  // namespace app
