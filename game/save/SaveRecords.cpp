// JSON writing and forgiving-but-typed reading of the saved records.
#include "game/save/SaveRecords.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Each reader leaves `out` alone when the member is missing and fails on a wrong type.
bool ReadMember(const json& object, const char* name, std::int32_t& out) {
    auto it = object.find(name);
    if (it == object.end()) return true;
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
        out = static_cast<std::int32_t>(v);
        return true;
    }
    if (it->is_number_integer()) {
        auto v = it->get<std::int64_t>();
        if (v < std::numeric_limits<std::int32_t>::min() ||
            v > std::numeric_limits<std::int32_t>::max()) {
            return false;
        }
        out = static_cast<std::int32_t>(v);
        return true;
    }
    return false;
}

bool ReadMember(const json& object, const char* name, bool& out) {
    auto it = object.find(name);
    if (it == object.end()) return true;
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

std::optional<json> ParseObject(std::string_view text) {
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    return doc;
}

}  // namespace

LevelDatas LevelDatas::NewRecord() {
    LevelDatas datas;
    datas.levelDataList.reserve(kSavedLevelSlots);
    for (int i = 0; i < kSavedLevelSlots; ++i)
        datas.levelDataList.push_back({i, false});
    return datas;
}

std::string ToJson(const GameData& data) {
    return ordered_json{{"maxScore", data.maxScore}, {"maxComobo", data.maxComobo}}.dump();
}

std::string ToJson(const GameSetting& setting) {
    return ordered_json{{"soundState", setting.soundState}, {"bgmState", setting.bgmState}}.dump();
}

std::string ToJson(const LevelDatas& datas) {
    ordered_json list = ordered_json::array();
    for (const LevelData& entry : datas.levelDataList) {
        list.push_back(ordered_json{{"levelIndex", entry.levelIndex}, {"unlock", entry.unlock}});
    }
    return ordered_json{{"nowPlayLevel", datas.nowPlayLevel}, {"levelDataList", std::move(list)}}
        .dump();
}

std::optional<GameData> ReadGameData(std::string_view text) {
    auto doc = ParseObject(text);
    if (!doc) return std::nullopt;
    GameData data;
    if (!ReadMember(*doc, "maxScore", data.maxScore)) return std::nullopt;
    if (!ReadMember(*doc, "maxComobo", data.maxComobo)) return std::nullopt;
    return data;
}

std::optional<GameSetting> ReadGameSetting(std::string_view text) {
    auto doc = ParseObject(text);
    if (!doc) return std::nullopt;
    GameSetting setting;
    if (!ReadMember(*doc, "soundState", setting.soundState)) return std::nullopt;
    if (!ReadMember(*doc, "bgmState", setting.bgmState)) return std::nullopt;
    return setting;
}

std::optional<LevelDatas> ReadLevelDatas(std::string_view text) {
    auto doc = ParseObject(text);
    if (!doc) return std::nullopt;
    LevelDatas datas;
    if (!ReadMember(*doc, "nowPlayLevel", datas.nowPlayLevel)) return std::nullopt;
    if (auto list = doc->find("levelDataList"); list != doc->end()) {
        if (!list->is_array()) return std::nullopt;
        for (const json& item : *list) {
            if (!item.is_object()) return std::nullopt;
            LevelData entry{static_cast<std::int32_t>(datas.levelDataList.size()), false};
            if (!ReadMember(item, "levelIndex", entry.levelIndex)) return std::nullopt;
            if (!ReadMember(item, "unlock", entry.unlock)) return std::nullopt;
            datas.levelDataList.push_back(entry);
        }
    }
    // Progress already won is kept; only the missing slots are added.
    while (datas.levelDataList.size() < static_cast<std::size_t>(kSavedLevelSlots)) {
        datas.levelDataList.push_back(
            {static_cast<std::int32_t>(datas.levelDataList.size()), false});
    }
    return datas;
}
