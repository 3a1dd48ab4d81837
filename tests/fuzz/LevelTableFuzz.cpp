// The level table reader on arbitrary bytes: a clear error naming the file, or a table that the
// set check can take; reading past bad rows never loses a row that reads whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/leveldata/LevelConfigTable.h"
#include "game/leveldata/LevelSet.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

const std::string kLocation = "fuzz/tables/level_config.json";

bool SameRecord(const LevelConfigInfo& a, const LevelConfigInfo& b) {
    return a.levelID == b.levelID && a.blockNum == b.blockNum && a.blockTypes == b.blockTypes &&
           a.tileTypes == b.tileTypes && a.tileDirs == b.tileDirs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);

    LevelConfigTable strict;
    bool strictRead = true;
    try {
        strict.InitFromText(text, kLocation);
    } catch (const LevelTableError& e) {
        strictRead = false;
        fuzz::Require(fuzz::StartsWith(e.what(), kLocation + ": "),
                      std::string("the message does not name the file: ") + e.what());
    }

    LevelConfigTable lenient;
    try {
        lenient.InitFromText(text, kLocation, LevelConfigTable::BadRows::Skip);
    } catch (const LevelTableError& e) {
        // Only faults of the file as a whole end a lenient read.
        fuzz::Require(!strictRead, "the lenient read failed where the strict one did not");
        fuzz::Require(fuzz::StartsWith(e.what(), kLocation + ": "),
                      std::string("the message does not name the file: ") + e.what());
        return 0;
    }
    for (const auto& [id, info] : lenient.levelData) {
        fuzz::Require(lenient.rowNumbers.contains(id), "a stored record has no row number");
        fuzz::Require(info.levelID == id, "a record is stored under another id");
    }
    // The rows a strict read stored before its fault are stored alike by the lenient one.
    for (const auto& [id, info] : strict.levelData) {
        const LevelConfigInfo* other = lenient.GetLevelInfo(id);
        fuzz::Require(other != nullptr && SameRecord(info, *other),
                      "the two reads differ on id " + std::to_string(id));
    }
    if (strictRead) {
        fuzz::Require(lenient.rowFaults.empty(), "a row fault where the strict read had none");
        fuzz::Require(lenient.levelData.size() == strict.levelData.size(),
                      "the two reads stored different rows");
    }

    // The set check against two piece shapes and no level files: every level with a row gets
    // a verdict, never a crash.
    const std::vector<PieceShapeInfo> pieces = {{"one", 1, 1, {}}, {"bar", 3, 2, {}}};
    std::vector<LevelFileInfo> files(LevelSet::kMaxLevels);
    for (std::size_t i = 0; i < files.size(); ++i) {
        files[i].file = "fuzz/levels/" + std::to_string(i + 1) + ".json";
        files[i].answerPosition.assign(2, {0, 0});
        files[i].answerDirection.assign(2, 0);
    }
    const LevelSet set = LevelSet::Check(lenient, files, pieces);
    for (int i = 0; i < LevelSet::kMaxLevels; ++i) {
        if (set.IsPlayable(i)) {
            fuzz::Require(lenient.GetLevelInfo(i + 1) != nullptr, "a level without a row plays");
        }
    }
    return 0;
}
