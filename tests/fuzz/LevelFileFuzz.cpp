// The level file reader on arbitrary bytes: a clear error naming the file, or a template whose
// fixed cells lie on the board; the set check then takes it without crashing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/leveldata/LevelSet.h"
#include "scene/AssetFiles.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

const std::string kPath = "fuzz/levels/level_001.json";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    scene::LevelTemplateData level;
    try {
        level = scene::ParseLevelTemplate(fuzz::Text(data, size), kPath);
    } catch (const scene::AssetError& e) {
        fuzz::Require(fuzz::StartsWith(e.what(), kPath + ": "),
                      std::string("the message does not name the file: ") + e.what());
        return 0;
    }
    fuzz::Require(
        !level.fixed.empty() && level.fixed[0].square.x == 0 && level.fixed[0].square.y == 0,
        "fixed cell 0 is not on square (0, 0)");
    for (const scene::FixedCellData& c : level.fixed) {
        fuzz::Require(c.square.x >= 0 && c.square.x < 7 && c.square.y >= 0 && c.square.y < 7,
                      "a fixed cell off the board");
    }
    fuzz::Require(level.answerPosition.size() == level.answerDirection.size(),
                  "the solution's places and turns differ in number");

    // The template as level 1 of a set whose row lists one 1 x 2 piece per solution place.
    const std::size_t n = level.answerPosition.size();
    LevelConfigTable table;
    table.location = "fuzz/tables/level_config.json";
    LevelConfigInfo row;
    row.levelID = 1;
    row.blockNum = static_cast<std::int32_t>(n);
    row.blockTypes.assign(n, 1);
    for (std::size_t k = 0; k < n; ++k) {
        row.tileTypes[static_cast<std::int32_t>(k)] = {1, 4};
        row.tileDirs[static_cast<std::int32_t>(k)] = {0, 2};
    }
    table.levelData.emplace(1, row);
    table.rowNumbers.emplace(1, 1);
    const LevelFileInfo file{kPath, false, "", level.answerPosition, level.answerDirection};
    const LevelSet set = LevelSet::Check(table, {file}, {{"one", 1, 1, {}}, {"pair", 1, 2, {}}});
    if (!set.IsPlayable(0)) {
        fuzz::Require(!set.faults().empty() && set.faults()[0].find(kPath) != std::string::npos,
                      "an unplayable level without a fault naming its file");
    }
    return 0;
}
