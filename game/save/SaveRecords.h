// The records the game saves (score, sound switches, level progress) and their JSON texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Level slots kept in the progress record: one per number the level-select screen shows.
inline constexpr int kSavedLevelSlots = 52;

struct GameData {
    std::int32_t maxScore = 0;
    std::int32_t maxComobo = 0;
};

struct GameSetting {
    bool soundState = true;
    bool bgmState = true;
};

struct LevelData {
    std::int32_t levelIndex = 0;
    bool unlock = false;
};

struct LevelDatas {
    std::int32_t nowPlayLevel = 0;
    std::vector<LevelData> levelDataList;

    // The record of a first run: every slot present and locked.
    static LevelDatas NewRecord();
};

// Endless and the daily puzzle: the step reached, and the days won in a row.
struct EndlessData {
    std::int32_t endlessStep = 1;   // the next endless step to play, from 1
    std::int32_t dailyStreak = 0;   // daily puzzles won on consecutive days, up to dailyLastWon
    std::int32_t dailyLastWon = 0;  // the last daily won, as YYYYMMDD; 0 for none
    bool operator==(const EndlessData&) const = default;
};

// Compact JSON, members in declaration order: {"maxScore":0,"maxComobo":0}.
std::string ToJson(const GameData& data);
std::string ToJson(const GameSetting& setting);
std::string ToJson(const LevelDatas& datas);
std::string ToJson(const EndlessData& data);

// A record read back from its stored text. Whatever reads is kept; every part that does not
// takes the new record's value and is named in `problems`, so the caller can keep the text.
template <class Record>
struct ReadRecord {
    Record record;
    std::vector<std::string> problems;  // empty when the whole text was read
    bool parsed = false;                // false: nothing of the text could be used

    bool Whole() const { return problems.empty(); }
};

// Reads a record written by ToJson, or by any writer of the same members: white space and
// member order are free, unknown members are ignored, a missing member keeps its default.
// Text that is not a JSON object (or nests deeper than kMaxRecordNesting) gives the new
// record; a member of the wrong type (including an integer outside 32 bits) costs only itself.
inline constexpr int kMaxRecordNesting = 32;
ReadRecord<GameData> ReadGameData(std::string_view text);
ReadRecord<GameSetting> ReadGameSetting(std::string_view text);
// Each level entry is read on its own: an entry that is not an object is a locked slot at its
// position, a damaged member of an entry costs only itself, and every readable win is kept. A list
// shorter than kSavedLevelSlots keeps its entries and gains locked ones up to it; an entry without
// `levelIndex` takes its position.
ReadRecord<LevelDatas> ReadLevelDatas(std::string_view text);
// A step below 1, a negative streak or a date that is not YYYYMMDD is damage too: that member
// takes the new record's value.
ReadRecord<EndlessData> ReadEndlessData(std::string_view text);
