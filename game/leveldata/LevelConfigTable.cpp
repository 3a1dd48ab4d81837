// Reads the level table file: a "keys" row of column names and one cell row per level.
#include "game/leveldata/LevelConfigTable.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/JsonExcerpt.h"
#include "engine/platform/Platform.h"

namespace {

using nlohmann::json;

constexpr const char* kTableEntry = "tables/level_config.json";

enum class Column { Id, BlockNum, BlockType, BlockInfo, BlockDir, Ignored };

Column ColumnOf(const std::string& name) {
    if (name == "id") return Column::Id;
    if (name == "block_num") return Column::BlockNum;
    if (name == "block_type") return Column::BlockType;
    if (name == "block_info") return Column::BlockInfo;
    if (name == "block_dir") return Column::BlockDir;
    return Column::Ignored;
}

enum class IntFault { None, Empty, NotInteger, OutOfRange };

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Decimal 32-bit integer with an optional sign and blanks around it. Hand-rolled because
// std::from_chars rejects both the '+' and the blanks the table's authors may write.
IntFault ParseInt32(std::string_view text, std::int32_t& out) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    if (begin == end) return IntFault::Empty;
    bool negative = false;
    if (text[begin] == '+' || text[begin] == '-') {
        negative = text[begin] == '-';
        ++begin;
    }
    if (begin == end) return IntFault::NotInteger;
    // One past INT32_MAX is the magnitude of INT32_MIN; anything above it overflows either way.
    constexpr std::int64_t kLimit = std::int64_t{INT32_MAX} + 1;
    std::int64_t magnitude = 0;
    bool overflow = false;
    for (std::size_t i = begin; i < end; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return IntFault::NotInteger;
        if (!overflow) {
            magnitude = magnitude * 10 + (c - '0');
            overflow = magnitude > kLimit;
        }
    }
    if (overflow || (!negative && magnitude == kLimit)) return IntFault::OutOfRange;
    out = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return IntFault::None;
}

// Keeps empty pieces: "1||2" is three pieces, "" is one.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Where a cell fault lies, for messages such as
// `<file>: row 3, column "block_info": "1||2" has an empty piece` (rows count from 1).
struct CellPlace {
    const std::string& location;
    std::size_t row;
    const std::string& column;

    [[noreturn]] void Fail(const std::string& what) const {
        throw LevelTableError(location + ": row " + std::to_string(row) + ", column \"" + column +
                              "\": " + what);
    }
};

std::string CellText(const json& cell, const CellPlace& place) {
    if (cell.is_string()) return cell.get<std::string>();
    if (cell.is_number_integer()) return cell.dump();
    place.Fail(engine::JsonExcerpt(cell) + " is neither a string nor an integer");
}

// A cell that holds one integer.
std::int32_t ReadWhole(const std::string& cell, const CellPlace& place) {
    std::int32_t value = 0;
    switch (ParseInt32(cell, value)) {
        case IntFault::None:
            return value;
        case IntFault::Empty:
            place.Fail("\"" + cell + "\" is empty");
        case IntFault::NotInteger:
            place.Fail("\"" + cell + "\" is not an integer");
        case IntFault::OutOfRange:
            place.Fail("\"" + cell + "\" is outside the 32-bit range");
    }
    place.Fail("\"" + cell + "\" cannot be read");
}

// One piece between separators of a list cell.
std::int32_t ReadPiece(std::string_view piece, const std::string& cell, const CellPlace& place) {
    std::int32_t value = 0;
    // Appended piece by piece: GCC 12 at -O3 mistakes `"\"" + std::string(piece)` for an
    // overlapping copy (-Wrestrict).
    std::string quoted;
    quoted.reserve(piece.size() + 2);
    quoted.append(1, '"').append(piece).append(1, '"');
    switch (ParseInt32(piece, value)) {
        case IntFault::None:
            return value;
        case IntFault::Empty:
            place.Fail("\"" + cell + "\" has an empty piece");
        case IntFault::NotInteger:
            place.Fail("\"" + cell + "\" has a piece " + quoted + " that is not an integer");
        case IntFault::OutOfRange:
            place.Fail("\"" + cell + "\" has a piece " + quoted + " outside the 32-bit range");
    }
    place.Fail("\"" + cell + "\" cannot be read");
}

// "a,b|c" appends a, b to the list under 0 and c to the list under 1.
void ReadGroups(const std::string& cell, const CellPlace& place,
                std::map<std::int32_t, std::vector<std::int32_t>>& into) {
    std::int32_t group = 0;
    for (std::string_view groupText : Split(cell, '|')) {
        std::vector<std::int32_t>& list = into[group];
        for (std::string_view piece : Split(groupText, ',')) {
            list.push_back(ReadPiece(piece, cell, place));
        }
        ++group;
    }
}

// One row's cells into `info`; throws LevelTableError naming the row and column at a fault.
void ReadRow(const json& row, const std::string& location, std::size_t rowNumber,
             const std::vector<std::string>& names, const std::vector<Column>& columns,
             LevelConfigInfo& info) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c] == Column::Ignored) continue;
        const CellPlace place{location, rowNumber, names[c]};
        if (c >= row.size()) {
            place.Fail("the row has " + std::to_string(row.size()) +
                       " cells, this column is cell " + std::to_string(c + 1));
        }
        const std::string cell = CellText(row[c], place);
        switch (columns[c]) {
            case Column::Id:
                info.levelID = ReadWhole(cell, place);
                break;
            case Column::BlockNum:
                info.blockNum = ReadWhole(cell, place);
                break;
            case Column::BlockType:
                for (std::string_view piece : Split(cell, '|')) {
                    info.blockTypes.push_back(ReadPiece(piece, cell, place));
                }
                break;
            case Column::BlockInfo:
                ReadGroups(cell, place, info.tileTypes);
                break;
            case Column::BlockDir:
                ReadGroups(cell, place, info.tileDirs);
                break;
            case Column::Ignored:
                break;
        }
    }
}

// The id of a row that could not be read whole, when its "id" cells can be (the last wins, as
// in a row read whole).
std::optional<std::int32_t> IdOf(const json& row, const std::string& location,
                                 std::size_t rowNumber, const std::vector<std::string>& names,
                                 const std::vector<Column>& columns) {
    std::optional<std::int32_t> id;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (columns[c] != Column::Id) continue;
        try {
            const CellPlace place{location, rowNumber, names[c]};
            if (c >= row.size()) return std::nullopt;
            id = ReadWhole(CellText(row[c], place), place);
        } catch (const LevelTableError&) {
            return std::nullopt;
        }
    }
    return id.value_or(0);
}

}  // namespace

void LevelConfigTable::InitTableInfo(const engine::Platform& platform, BadRows badRows) {
    location = platform.Assets().Describe(kTableEntry);
    // The fetch is synchronous here: the platform returns only once the read is complete.
    const engine::AssetText asset = platform.FetchStreamingAsset(kTableEntry);
    if (!asset.ok) {
        throw LevelTableError(location + ": cannot read the level table: " +
                              platform.Assets().Reason(kTableEntry, asset.error));
    }
    InitFromText(asset.text, location, badRows);
}

void LevelConfigTable::InitFromText(std::string_view text, std::string fileLocation,
                                    BadRows badRows) {
    location = std::move(fileLocation);
    json document;
    try {
        document = json::parse(text);
    } catch (const json::exception& e) {  // 1e600 is an out_of_range, not a parse_error
        throw LevelTableError(location + ": not JSON: " + e.what());
    }
    if (!document.is_object()) throw LevelTableError(location + ": not a JSON object");

    const auto keys = document.find("keys");
    if (keys == document.end()) throw LevelTableError(location + ": no \"keys\" member");
    if (!keys->is_array()) throw LevelTableError(location + ": \"keys\" is not an array");
    std::vector<std::string> names;
    std::vector<Column> columns;
    for (std::size_t c = 0; c < keys->size(); ++c) {
        const json& key = (*keys)[c];
        if (!key.is_string()) {
            throw LevelTableError(location + ": \"keys\" element " + std::to_string(c + 1) +
                                  " is " + engine::JsonExcerpt(key) + ", not a string");
        }
        names.push_back(key.get<std::string>());
        columns.push_back(ColumnOf(names.back()));
    }

    const auto rows = document.find("rows");
    if (rows == document.end()) throw LevelTableError(location + ": no \"rows\" member");
    if (!rows->is_array()) throw LevelTableError(location + ": \"rows\" is not an array");

    for (std::size_t r = 0; r < rows->size(); ++r) {
        const json& row = (*rows)[r];
        const std::size_t rowNumber = r + 1;
        if (!row.is_array()) {
            if (badRows == BadRows::Stop) {
                throw LevelTableError(location + ": row " + std::to_string(rowNumber) +
                                      " is not an array");
            }
            rowFaults.push_back({rowNumber, std::nullopt, "the row is not an array"});
            continue;
        }
        LevelConfigInfo info;
        try {
            ReadRow(row, location, rowNumber, names, columns, info);
        } catch (const LevelTableError& e) {
            if (badRows == BadRows::Stop) throw;
            // The message without "<file>: row N, ", which the fault's owner words itself.
            const std::string prefix = location + ": row " + std::to_string(rowNumber) + ", ";
            std::string what = e.what();
            if (what.starts_with(prefix)) what.erase(0, prefix.size());
            LevelRowFault fault{rowNumber, IdOf(row, location, rowNumber, names, columns), what};
            // A readable id is taken as any row's is: first row wins.
            if (fault.id && !rowNumbers.contains(*fault.id)) rowNumbers[*fault.id] = rowNumber;
            rowFaults.push_back(std::move(fault));
            continue;
        }
        // The first row with an id wins; a later one is dropped whole.
        const std::int32_t id = info.levelID;
        if (!rowNumbers.contains(id)) {
            rowNumbers[id] = rowNumber;
            levelData.emplace(id, std::move(info));
        }
    }
}

const LevelConfigInfo* LevelConfigTable::GetLevelInfo(int id) const {
    const auto it = levelData.find(id);
    return it == levelData.end() ? nullptr : &it->second;
}
