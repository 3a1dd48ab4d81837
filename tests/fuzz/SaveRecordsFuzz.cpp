// The saved-record readers on arbitrary bytes: never a crash, always a usable record; and what
// the writer makes of a record reads back whole and equal.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/save/SaveRecords.h"
#include "tests/fuzz/FuzzCheck.h"

namespace {

// Passes the same bytes to three record readers in turn, so one input exercises them all. Each
// record then goes through ToJson and back into its reader, and that second read must be whole and
// agree on the compared fields. The first read may be partial or parse nothing, yet its record
// still takes the round trip.
template <class Record>
void RequireUsable(const ReadRecord<Record>& read, const char* name) {
    // Fails in one case only: parsed is false while Whole() is true. A partial read passes, since
    // parsed is then true.
    fuzz::Require(read.parsed || !read.Whole(),
                  std::string(name) + ": nothing read, yet no problem named");
}

bool Same(const LevelDatas& a, const LevelDatas& b) {
    // Comparing the sizes first keeps the index in the loop valid for both lists.
    if (a.nowPlayLevel != b.nowPlayLevel || a.levelDataList.size() != b.levelDataList.size())
        return false;
    for (std::size_t i = 0; i < a.levelDataList.size(); ++i) {
        if (a.levelDataList[i].levelIndex != b.levelDataList[i].levelIndex ||
            a.levelDataList[i].unlock != b.levelDataList[i].unlock)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);

    const ReadRecord<GameData> game = ReadGameData(text);
    RequireUsable(game, "GameData");
    const ReadRecord<GameData> gameAgain = ReadGameData(ToJson(game.record));
    fuzz::Require(gameAgain.Whole() && gameAgain.record.maxScore == game.record.maxScore &&
                      gameAgain.record.maxComobo == game.record.maxComobo,
                  "GameData does not read back as written");

    const ReadRecord<GameSetting> setting = ReadGameSetting(text);
    RequireUsable(setting, "GameSetting");
    const ReadRecord<GameSetting> settingAgain = ReadGameSetting(ToJson(setting.record));
    fuzz::Require(settingAgain.Whole() &&
                      settingAgain.record.soundState == setting.record.soundState &&
                      settingAgain.record.bgmState == setting.record.bgmState,
                  "GameSetting does not read back as written");

    const ReadRecord<LevelDatas> levels = ReadLevelDatas(text);
    RequireUsable(levels, "LevelDatas");
    // This holds for input that did not parse too, so even empty text must yield at least
    // kSavedLevelSlots entries.
    fuzz::Require(levels.record.levelDataList.size() >= static_cast<std::size_t>(kSavedLevelSlots),
                  "the progress record has fewer slots than the level select shows");
    const ReadRecord<LevelDatas> levelsAgain = ReadLevelDatas(ToJson(levels.record));
    fuzz::Require(levelsAgain.Whole() && Same(levelsAgain.record, levels.record),
                  "LevelDatas does not read back as written");
    return 0;
}
