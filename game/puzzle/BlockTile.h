// One cell of a piece or of the board, with the links that stack cells on a square.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/SpriteRenderer.h"
#include "game/puzzle/GameConstManager.h"

class Block;

class BlockTile : public engine::Component {
public:
    engine::Handle<engine::SpriteRenderer> spriteRenderer;
    BlockType blockType = BlockType::None;
    Dir curDir = Dir::dirDown;
    PlugType plugType = PlugType::None;
    bool isOnBoard = false;
    engine::Vector2Int onBoardPos{-1, -1};
    // While on the board: the cell beneath (never none) and the cell entered on top, if any.
    engine::Handle<BlockTile> down_BlockTile;
    engine::Handle<BlockTile> up_BlockTile;
    engine::Handle<Block> belongBlock;

    void Initialized() {}
    // The facing after a clockwise quarter turn.
    void Rolling() { curDir = static_cast<Dir>((static_cast<int>(curDir) + 1) % 4); }
    // Taking a cell off the board also clears both links.
    void SetPos(bool onBoard, int x, int y);
};
