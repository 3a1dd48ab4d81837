// The level table: every level record keyed by level id, loaded from the shipped JSON file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include "game/leveldata/LevelConfigInfo.h"

namespace engine {
class Platform;
}

// A level table that cannot be read; the message names the file, and the row and column when
// the fault is in a cell.
class LevelTableError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class LevelConfigTable {
public:
    std::map<std::int32_t, LevelConfigInfo> levelData;
    // Where the table was read from, and the row (from 1) each stored record came from: what
    // messages about a level name.
    std::string location;
    std::map<std::int32_t, std::size_t> rowNumbers;

    // Loads "<streaming assets>/tables/level_config.json" into levelData. Throws
    // LevelTableError at the first fault; the rows stored before it stay.
    void InitTableInfo(const engine::Platform& platform);

    // The record under `id`, or nullptr. The pointer stays valid for the table's life.
    const LevelConfigInfo* GetLevelInfo(int id) const;
};
