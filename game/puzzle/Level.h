// One level in play: its fixed board cells, its tray pieces and its solution.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "game/leveldata/LevelConfigInfo.h"
#include "game/puzzle/Block.h"

class Level : public engine::Component {
public:
    // Fixed board cells; entry 0 stands on square (0, 0), the board's reference point.
    std::vector<engine::Handle<Block>> blocks;
    std::vector<engine::Vector2Int> blockInfos;
    // Tray pieces in tray order, which is also the solution's order.
    std::vector<engine::Handle<Block>> answerBlocks;
    std::vector<engine::Vector2> answerPosition;
    std::vector<float> answerDirection;
    engine::Vector2 blockStartPos{-2.7f, -5.5f};
    float w_gap = 0.1f;
    float h_gap = 0.3f;
    float blockLen = 2.8f;
    float blockHeight = 2.4f;
    int levelIndex = 0;

    // Builds the tray pieces from the record and lays them out three to a row. Throws when
    // the record and the piece templates disagree.
    void Init(const LevelConfigInfo& info);

    // Tray place k in the level's space.
    engine::Vector3 TrayPlace(int k) const;

    // Applies a tile code (0 wall, 1-3 sockets, 4-6 plugs) and a direction code to a cell.
    static void ApplyTileCode(BlockTile& tile, int code);
    static void ApplyDirCode(BlockTile& tile, int code);
};
