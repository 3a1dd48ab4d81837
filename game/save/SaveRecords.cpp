// JSON writing and forgiving-but-typed reading of the saved records.
#include "game/save/SaveRecords.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Each reader leaves `out` alone when the member is missing, and names what is wrong when it
// has the wrong type (leaving `out` alone then too).
void ReadMember(const json& object, const char* name, std::int32_t& out, const std::string& where,
                std::vector<std::string>& problems) {
    // A missing member is no problem: it returns without a message, so a text lacking newer
    // members still counts as whole.
    auto it = object.find(name);
    if (it == object.end()) return;
    // The unsigned test must come first, because is_number_integer is true for unsigned values too
    // and reading a huge one as signed would wrap. The parser stores non-negative integers as
    // unsigned, so negative ones reach the second branch. 2147483647 is taken; 2147483648 falls
    // through to the message, as does 5.0, which is a float.
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            out = static_cast<std::int32_t>(v);
            return;
        }
    } else if (it->is_number_integer()) {
        auto v = it->get<std::int64_t>();
        if (v >= std::numeric_limits<std::int32_t>::min() &&
            v <= std::numeric_limits<std::int32_t>::max()) {
            out = static_cast<std::int32_t>(v);
            return;
        }
    }
    problems.push_back(where + "\"" + name + "\" is not a 32-bit integer");
}

void ReadMember(const json& object, const char* name, bool& out, const std::string& where,
                std::vector<std::string>& problems) {
    auto it = object.find(name);
    if (it == object.end()) return;
    // Strict on type: 0, 1 or the string "true" is reported and not converted.
    if (it->is_boolean()) {
        out = it->get<bool>();
        return;
    }
    problems.push_back(where + "\"" + name + "\" is not true or false");
}

// Deeper nesting than a record ever has is refused before a document is built from it.
bool NestingWithin(std::string_view text, int limit) {
    // Counts open brackets in one pass without recursion. Brackets inside strings are text and
    // must not count, hence the inString state.
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so the quote in \" does not end the string. If the
                // backslash is the last character, the loop simply ends.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

std::optional<json> ParseObject(std::string_view text, std::vector<std::string>& problems) {
    if (!NestingWithin(text, kMaxRecordNesting)) {
        problems.push_back("nested deeper than " + std::to_string(kMaxRecordNesting) + " levels");
        return std::nullopt;
    }
    // With exceptions off, a syntax error gives a discarded value, which is tested next. Each
    // failing path adds exactly one problem, so an empty result never passes for a whole record.
    json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) {
        problems.push_back("not JSON");
    } else if (!doc.is_object()) {
        problems.push_back("not a JSON object");
    } else {
        return doc;
    }
    return std::nullopt;
}

}  // namespace

LevelDatas LevelDatas::NewRecord() {
    LevelDatas datas;
    datas.levelDataList.reserve(kSavedLevelSlots);
    // Each slot's levelIndex equals its position, 0 to 51, the same numbering ReadLevelDatas gives
    // to slots it adds.
    for (int i = 0; i < kSavedLevelSlots; ++i)
        datas.levelDataList.push_back({i, false});
    return datas;
}

std::string ToJson(const GameData& data) {
    // ordered_json keeps the order of insertion; plain json would sort the names and put maxComobo
    // first.
    return ordered_json{{"maxScore", data.maxScore}, {"maxComobo", data.maxComobo}}.dump();
}

std::string ToJson(const GameSetting& setting) {
    return ordered_json{{"soundState", setting.soundState}, {"bgmState", setting.bgmState}}.dump();
}

std::string ToJson(const LevelDatas& datas) {
    // Made an array explicitly, so that no entries are written as [] and not as null, which
    // ReadLevelDatas would report as not a list.
    ordered_json list = ordered_json::array();
    for (const LevelData& entry : datas.levelDataList) {
        list.push_back(ordered_json{{"levelIndex", entry.levelIndex}, {"unlock", entry.unlock}});
    }
    return ordered_json{{"nowPlayLevel", datas.nowPlayLevel}, {"levelDataList", std::move(list)}}
        .dump();
}

std::string ToJson(const EndlessData& data) {
    return ordered_json{{"endlessStep", data.endlessStep},
                        {"dailyStreak", data.dailyStreak},
                        {"dailyLastWon", data.dailyLastWon}}
        .dump();
}

ReadRecord<GameData> ReadGameData(std::string_view text) {
    ReadRecord<GameData> out;
    auto doc = ParseObject(text, out.problems);
    if (!doc) return out;
    // Set as soon as the text is an object. Damaged members after this add problems but leave it
    // true, which lets Salvaged tell a partly kept record from one started over.
    out.parsed = true;
    ReadMember(*doc, "maxScore", out.record.maxScore, "", out.problems);
    ReadMember(*doc, "maxComobo", out.record.maxComobo, "", out.problems);
    return out;
}

ReadRecord<GameSetting> ReadGameSetting(std::string_view text) {
    ReadRecord<GameSetting> out;
    auto doc = ParseObject(text, out.problems);
    if (!doc) return out;
    out.parsed = true;
    ReadMember(*doc, "soundState", out.record.soundState, "", out.problems);
    ReadMember(*doc, "bgmState", out.record.bgmState, "", out.problems);
    return out;
}

ReadRecord<LevelDatas> ReadLevelDatas(std::string_view text) {
    ReadRecord<LevelDatas> out;
    LevelDatas& datas = out.record;
    auto doc = ParseObject(text, out.problems);
    // No early return on a failed parse: the padding below must still run, so that unusable text
    // yields the same 52 locked slots as NewRecord.
    if (doc) {
        out.parsed = true;
        ReadMember(*doc, "nowPlayLevel", datas.nowPlayLevel, "", out.problems);
        if (auto list = doc->find("levelDataList"); list != doc->end()) {
            if (list->is_array()) {
                for (const json& item : *list) {
                    // Taken before the push, so it is this item's index in the stored list. Each
                    // item adds exactly one entry, even a broken one; dropping it would shift
                    // every later win down a slot.
                    const auto position = static_cast<std::int32_t>(datas.levelDataList.size());
                    const std::string where = "entry " + std::to_string(position) + ": ";
                    LevelData entry{position, false};
                    if (item.is_object()) {
                        // The slot is its position, so a readable win counts even beside a
                        // damaged index.
                        ReadMember(item, "levelIndex", entry.levelIndex, where, out.problems);
                        ReadMember(item, "unlock", entry.unlock, where, out.problems);
                    } else {
                        out.problems.push_back(where + "not an object");
                    }
                    datas.levelDataList.push_back(entry);
                }
            } else {
                out.problems.push_back("\"levelDataList\" is not a list");
            }
        }
    }
    // Progress already won is kept; only the missing slots are added.
    while (datas.levelDataList.size() < static_cast<std::size_t>(kSavedLevelSlots)) {
        // The size is read before the entry is added, so the index matches the new position: a
        // list of 50 gains entries 50 and 51. A list longer than 52 is not cut.
        datas.levelDataList.push_back(
            {static_cast<std::int32_t>(datas.levelDataList.size()), false});
    }
    return out;
}

ReadRecord<EndlessData> ReadEndlessData(std::string_view text) {
    ReadRecord<EndlessData> out;
    auto doc = ParseObject(text, out.problems);
    if (!doc) return out;
    out.parsed = true;
    EndlessData& d = out.record;
    // Each member in range, or back to the new record's value.
    auto member = [&](const char* name, std::int32_t& field, std::int32_t fresh,
                      bool (*ok)(std::int32_t), const char* what) {
        // The count of problems shows whether ReadMember complained, so a member of the wrong type
        // gets one message and skips the range test.
        const std::size_t before = out.problems.size();
        ReadMember(*doc, name, field, "", out.problems);
        if (out.problems.size() == before && !ok(field))
            out.problems.push_back(std::string("\"") + name + "\" is not " + what);
        // Needed because ReadMember has already stored a well-typed value that is out of range: a
        // dailyStreak of -3 lands in the field, fails the test, is reported and goes back to 0.
        if (out.problems.size() != before) field = fresh;
    };
    const EndlessData fresh;
    member(
        "endlessStep", d.endlessStep, fresh.endlessStep, [](std::int32_t v) { return v >= 1; },
        "a step from 1");
    member(
        "dailyStreak", d.dailyStreak, fresh.dailyStreak, [](std::int32_t v) { return v >= 0; },
        "a count from 0");
    member(
        "dailyLastWon", d.dailyLastWon, fresh.dailyLastWon,
        [](std::int32_t v) {
            // 20240315 splits into month 3 and day 15; 20241305 gives month 13 and is refused. The
            // day is tested against 1 to 31 whatever the month.
            const int month = v / 100 % 100, day = v % 100;
            return v == 0 || (v >= 20000101 && v <= 99991231 && month >= 1 && month <= 12 &&
                              day >= 1 && day <= 31);
        },
        "a date YYYYMMDD or 0");
    return out;
}
