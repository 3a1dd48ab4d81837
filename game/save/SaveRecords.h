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

// Compact JSON, members in declaration order: {"maxScore":0,"maxComobo":0}.
std::string ToJson(const GameData& data);
std::string ToJson(const GameSetting& setting);
std::string ToJson(const LevelDatas& datas);

// Reads a record written by ToJson, or by any writer of the same members: white space and
// member order are free, unknown members are ignored, a missing member keeps its default.
// Not JSON, not an object, or a member of the wrong type (including an integer outside 32
// bits) gives nullopt.
std::optional<GameData> ReadGameData(std::string_view text);
std::optional<GameSetting> ReadGameSetting(std::string_view text);
// A list shorter than kSavedLevelSlots keeps its entries and gains locked ones up to it,
// each with its position as its index; an entry without `levelIndex` takes its position too.
std::optional<LevelDatas> ReadLevelDatas(std::string_view text);
