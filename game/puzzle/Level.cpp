// Level: laying out the tray pieces from a level record.
#include "game/puzzle/Level.h"

#include <stdexcept>
#include <string>

#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/puzzle/BoardManager.h"

namespace {

// Turns a level record into tray pieces. Init destroys the previous pieces, then for each entry
// copies a board template, checks the record against it, applies the tile codes and then the
// direction codes, and sets the copy at its TrayPlace. A mismatch ends in Fail, which throws with
// the level counted from one, so levelIndex 0 reads as "level 1".
[[noreturn]] void Fail(const Level& level, const std::string& what) {
    throw std::runtime_error("level " + std::to_string(level.levelIndex + 1) + ": " + what);
}

}  // namespace

void Level::ApplyTileCode(BlockTile& tile, int code) {
    if (code < 0 || code > 6) return;  // unknown codes leave the template's cell
    GameConstManager* consts = GameConstManager::Instance();
    // A wall cell is switched off and keeps its template's plugType and sprite.
    if (code == 0) {
        tile.blockType = BlockType::Wall;
        tile.gameObject().SetActive(false);
        return;
    }
    const bool plug = code >= 4;
    // Sockets and plugs share the kinds 1 to 3: code 5 is a plug of kind 2 with PlugSprites[1],
    // and code 2 is the socket of the same kind.
    const int kind = plug ? code - 3 : code;  // 1..3
    tile.blockType = plug ? BlockType::Plug : BlockType::Slot;
    tile.plugType = static_cast<PlugType>(kind);
    // Without the constants the cell still gets its types; only its picture stays the template's.
    if (consts != nullptr) {
        if (engine::SpriteRenderer* sr = tile.spriteRenderer.get()) {
            const auto& set = plug ? consts->PlugSprites : consts->SlotSprites;
            sr->sprite = set[static_cast<size_t>(kind - 1)];
        }
    }
}

void Level::ApplyDirCode(BlockTile& tile, int code) {
    if (code < 0 || code > 3) return;
    tile.curDir = static_cast<Dir>(code);
    // Code 3 turns the cell to -270 degrees; code 0 leaves the rotation the template came with.
    if (code != 0) tile.transform().SetEulerZ(-90.0f * static_cast<float>(code));
}

engine::Vector3 Level::TrayPlace(int k) const {
    // With the default sizes, k = 4 is column 1 of row 1: x = -2.7 + 2.9 = 0.2 and y = -5.5 - 2.7
    // = -8.2.
    return {blockStartPos.x + static_cast<float>(k % 3) * (w_gap + blockLen),
            blockStartPos.y - static_cast<float>(k / 3) * (h_gap + blockHeight), 0};
}

void Level::Init(const LevelConfigInfo& info) {
    for (auto& b : answerBlocks) {
        // A handle whose piece is already gone gives null and is skipped.
        if (Block* piece = b.get()) scene().Destroy(piece->gameObject());
    }
    answerBlocks.clear();

    BoardManager* board = BoardManager::Instance();
    GameConstManager* consts = GameConstManager::Instance();
    if (board == nullptr) Fail(*this, "no board to take piece templates from");
    for (std::size_t k = 0; k < info.blockTypes.size(); ++k) {
        const int t = info.blockTypes[k];
        const std::string piece = "piece " + std::to_string(k);
        if (t < 0 || static_cast<std::size_t>(t) >= board->blockPrefabLists.size()) {
            Fail(*this, piece + " uses piece template " + std::to_string(t) + ", but there are " +
                            std::to_string(board->blockPrefabLists.size()));
        }
        engine::GameObject& copy =
            board->blockPrefabLists[static_cast<size_t>(t)]->Instantiate(scene(), &transform());
        Block* block = copy.GetComponent<Block>();
        if (block == nullptr) Fail(*this, "piece template " + std::to_string(t) + " has no Block");
        if (consts != nullptr) {
            // Background sprites share the template's number, so the list must reach every
            // template a level uses.
            if (static_cast<std::size_t>(t) >= consts->BlockSprites.size()) {
                Fail(*this, "no background sprite for piece template " + std::to_string(t));
            }
            if (engine::SpriteRenderer* bg = block->bg.get()) {
                bg->sprite = consts->BlockSprites[static_cast<size_t>(t)];
            }
        }
        copy.transform().SetLocalScale(engine::Vector3::one());
        // One push per entry keeps answerBlocks[k] the piece of record entry k.
        answerBlocks.push_back(scene().HandleOf(*block));

        auto types = info.tileTypes.find(static_cast<int>(k));
        auto dirs = info.tileDirs.find(static_cast<int>(k));
        if (types == info.tileTypes.end()) Fail(*this, piece + " has no tile codes");
        if (dirs == info.tileDirs.end()) Fail(*this, piece + " has no direction codes");
        // Fewer codes than cells is allowed, and the remaining cells stay as in the template. More
        // would index past blockTiles, so both lists are checked before any cell is changed.
        auto tooMany = [&](std::size_t n, const char* what) {
            if (n > block->blockTiles.size()) {
                Fail(*this, piece + " has " + std::to_string(n) + " " + what + " codes, but its " +
                                "template has " + std::to_string(block->blockTiles.size()) +
                                " cells");
            }
        };
        tooMany(types->second.size(), "tile");
        tooMany(dirs->second.size(), "direction");
        for (std::size_t idx = 0; idx < types->second.size(); ++idx) {
            BlockTile& tile = block->Tile(idx);
            // Activation comes first because ApplyTileCode switches wall cells off again; the
            // other way round, walls would show.
            tile.gameObject().SetActive(true);
            tile.belongBlock = scene().HandleOf(*block);
            ApplyTileCode(tile, types->second[idx]);
        }
        // A separate loop, since the two code lists may differ in length.
        for (std::size_t idx = 0; idx < dirs->second.size(); ++idx) {
            ApplyDirCode(block->Tile(idx), dirs->second[idx]);
        }
        copy.transform().SetLocalPosition(TrayPlace(static_cast<int>(k)));
    }
}
