// Reading an assets folder into solver puzzles: the level table through the game's own reader,
// the piece and level templates through the scene's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "game/leveldata/LevelConfigInfo.h"
#include "game/levelgen/Solver.h"
#include "scene/AssetFiles.h"

namespace solver {

struct LevelEntry {
    int id = 0;
    Puzzle puzzle;
    // The level file's own solution, one placement per tray piece in tray order; empty when a
    // position or angle is not one a snapped, quarter-turned piece can have.
    std::vector<Placement> solution;
};

struct LevelSet {
    std::vector<scene::PieceTemplateData> templates;
    std::vector<LevelConfigInfo> rows;                 // table rows by id 1, 2, ...
    std::vector<scene::LevelTemplateData> levelFiles;  // level_001.json, ...
    std::vector<LevelEntry> levels;                    // one per id present in both
};

// Throws when a file cannot be read or a row uses a template or code count it cannot.
LevelSet LoadLevelSet(const std::string& assetsDir);

// The tray piece k of a table row, unturned.
Piece PieceOf(const LevelConfigInfo& row, int k,
              const std::vector<scene::PieceTemplateData>& templates);

}  // namespace solver
