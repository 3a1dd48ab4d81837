// The scene component that owns the level table and loads it once at start-up.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "game/leveldata/LevelConfigTable.h"
#include "game/leveldata/LevelSet.h"

class TableManager : public engine::Component {
public:
    // The live instance: the stored one, else the first live one in the active scene.
    static TableManager* Instance();

    // Creates an empty table, stores it, then loads it; errors of the file propagate, a row that
    // cannot be read is left out. Once the table is read, the level set is checked against it
    // and each bad level (or row) is logged as a warning.
    void Initialized();

    // The table; unset before Initialized. Set before loading so a failed load keeps the
    // rows read up to the fault.
    std::unique_ptr<::LevelConfigTable> LevelConfigTable;

    // Scene data: what the level files and piece templates hold, for the check.
    std::vector<LevelFileInfo> levelFiles;
    std::vector<PieceShapeInfo> pieceShapes;
    // Which levels can be played; empty (none) until the table has loaded.
    LevelSet levelSet;

    bool IsPlayable(int levelIndex) const { return levelSet.IsPlayable(levelIndex); }

protected:
    void Awake() override;

private:
    static engine::InstanceSlot<TableManager> _instance;
};
