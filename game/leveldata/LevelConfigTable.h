// The level table: every level record keyed by level id, loaded from the shipped JSON file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// A row whose cells could not be read, when the load goes past such rows.
struct LevelRowFault {
    std::size_t row = 0;             // from 1
    std::optional<std::int32_t> id;  // when its "id" cell could be read
    std::string what;  // the cell and its fault, e.g. `column "block_dir": "" is empty`
};

class LevelConfigTable {
public:
    // What a row with a cell that cannot be read does to the load.
    enum class BadRows {
        Stop,  // ends the load with a LevelTableError
        Skip,  // is left out and noted in rowFaults; an id it shows is taken, so no later row
               // stands in for it
    };

    std::map<std::int32_t, LevelConfigInfo> levelData;
    // Where the table was read from, and the row (from 1) each stored record came from: what
    // messages about a level name.
    std::string location;
    std::map<std::int32_t, std::size_t> rowNumbers;
    std::vector<LevelRowFault> rowFaults;

    // Loads "<streaming assets>/tables/level_config.json" into levelData. Throws
    // LevelTableError at the first fault of the file (or, with BadRows::Stop, of a row); the
    // rows stored before it stay.
    void InitTableInfo(const engine::Platform& platform, BadRows badRows = BadRows::Stop);
    // The same from the file's text, read from `fileLocation` (what messages name).
    void InitFromText(std::string_view text, std::string fileLocation,
                      BadRows badRows = BadRows::Stop);

    // The record under `id`, or nullptr. The pointer stays valid for the table's life.
    const LevelConfigInfo* GetLevelInfo(int id) const;
};
