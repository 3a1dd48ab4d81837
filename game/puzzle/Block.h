// A piece: a rectangle of cells over a background sprite, trailing a cable.
#pragma once

#include <array>
#include <functional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/SpriteRenderer.h"
#include "game/puzzle/BlockLine.h"
#include "game/puzzle/BlockTile.h"
#include "game/puzzle/GameConstManager.h"

class Block : public engine::Component {
public:
    engine::Handle<engine::SpriteRenderer> bg;
    engine::Vector2 size;  // columns, rows in the current orientation
    std::vector<std::array<int, 3>> structure;
    engine::Vector3 basePosition;  // tray place, in the level's space
    engine::Vector3 baseScale;
    engine::Vector3 scaledScale;
    // Grid order: the cell in column c, row r (from the lower left) is at c + r * size.x.
    std::vector<engine::Handle<BlockTile>> blockTiles;
    bool hasMoved = false;
    int prefabIndex = 0;
    engine::Handle<BlockLine> line;
    engine::Handle<engine::GameObject> groupShow;

    // Records the tray place and anchors the cable beside it.
    void InitBlock(bool isFirstGame);
    // One quarter turn clockwise: angle, facings, cell order and size.
    void RollingBlock();
    void OnBlockClick() { RollingBlock(); }
    // Glides to local position `d` over `t` seconds, then runs `callback`.
    void Move(float t, engine::Vector3 d, std::function<void()> callback);
    void SetPosNow(engine::Vector3 d);
    bool IsMoving() const;
    void Scale();
    // Fades the background and every cell to `c`; with d = 0 at once.
    void Fade(float d, engine::Color c);
    // Tints the background; its opacity is kept.
    void ChangeColor(BlockColorType type);
    // Destroys the piece now: do not touch it afterwards.
    void DestroyObject();

    // The cell at index i (throws when the cell's object is gone).
    BlockTile& Tile(std::size_t i) const { return *blockTiles.at(i); }
};
