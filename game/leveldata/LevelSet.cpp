// Checking the level set against the table when it loads, so a bad level is known (and left
// out) before anything is built, with a message that says where to look.
#include "game/leveldata/LevelSet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>

namespace {

// Each test here returns a message for the first fault it meets and nullopt when it finds none, so
// a level adds at most one line of its own. Check first reports unread rows that belong to no
// level and ids outside the range, then walks the level indices and hands a level to CheckLevel
// once its row and file are both usable. CheckLevel runs its tests in an order that lets later
// ones index without testing again. The outcome is one flag per level index, which the queries at
// the end read, and the list of fault lines.
constexpr int kBoardSize = 7;
constexpr int kLastTileCode = 6;
constexpr int kLastDirCode = 3;

// std::to_string writes six decimals, so 1.5 arrives as "1.500000" and becomes "1.5". For 90 the
// zeros are cut back to "90." and then the point goes; the point is what keeps the number's own
// last zero from being cut too.
std::string Number(double v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

// The codes of one list column ("block_info" or "block_dir") for every piece: one group per
// piece, no more codes than its template has cells, each code from 0 to `last`.
std::optional<std::string> CheckCodes(
    const std::map<std::int32_t, std::vector<std::int32_t>>& groups, const char* column, int last,
    const std::vector<std::int32_t>& blockTypes, const std::vector<PieceShapeInfo>& pieces) {
    const std::size_t n = blockTypes.size();
    // The map's keys are distinct and sorted, so n keys that start at 0 and end at n - 1 must be
    // exactly 0 to n - 1; with three pieces, keys 0, 1, 3 fail because the last is not 2. This
    // also keeps blockTypes[k] below in range. The n > 0 test comes first because an empty map has
    // no first key to read.
    if (groups.size() != n || (n > 0 && (groups.begin()->first != 0 ||
                                         groups.rbegin()->first != static_cast<int>(n) - 1))) {
        return std::string("\"") + column + "\" has " + std::to_string(groups.size()) +
               " groups of codes for " + std::to_string(n) + " pieces";
    }
    for (const auto& [k, codes] : groups) {
        // The template index is used unchecked: CheckLevel must have tested blockTypes against
        // pieces before calling this.
        const PieceShapeInfo& shape = pieces[static_cast<std::size_t>(blockTypes[k])];
        const std::size_t cells = static_cast<std::size_t>(shape.columns * shape.rows);
        const std::string piece = "piece " + std::to_string(k);
        // Fewer codes than cells are accepted; a 2 x 2 template takes up to four.
        if (codes.size() > cells) {
            return piece + " has " + std::to_string(codes.size()) + " \"" + column +
                   "\" codes, but its template \"" + shape.name + "\" has " +
                   std::to_string(cells) + " cells";
        }
        for (std::size_t i = 0; i < codes.size(); ++i) {
            if (codes[i] < 0 || codes[i] > last) {
                return piece + " has the \"" + column + "\" code " + std::to_string(codes[i]) +
                       " for cell " + std::to_string(i) + "; codes run from 0 to " +
                       std::to_string(last);
            }
        }
    }
    return std::nullopt;
}

// Solution place k: a whole quarter turn, and every cell of the piece over a board square.
std::optional<std::string> CheckPlace(std::size_t k, engine::Vector2 at, float angle,
                                      const PieceShapeInfo& shape) {
    const std::string what = "solution place " + std::to_string(k);
    if (!std::isfinite(angle) || std::fmod(static_cast<double>(angle), 90.0) != 0) {
        return what + " turns its piece by " + Number(angle) + " degrees, not a quarter turn";
    }
    // Brings the angle to 0 to 3 quarter turns. std::fmod keeps the sign of its first argument,
    // hence the + 4 and the second fmod: -90 gives -1, then 3, and 450 gives 1, then 5, then 1.
    // The inner fmod also keeps a huge angle within int range for the cast.
    const int turns = static_cast<int>(std::fmod(std::fmod(angle / 90.0, 4.0) + 4.0, 4.0));
    // Half the span between the outer cell centres. Three columns give 1 and offsets -1, 0, 1; two
    // columns give 0.5 and offsets -0.5, 0.5, so an unturned piece two columns wide needs a half
    // coordinate in x to land on squares.
    const double cx = (shape.columns - 1) / 2.0, cy = (shape.rows - 1) / 2.0;
    // Appended piece by piece: GCC 12 at -O3 misreads `"(" + std::string` as an overlapping copy.
    std::string place = "(";
    place += Number(at.x);
    place += ", ";
    place += Number(at.y);
    place += ')';
    for (int r = 0; r < shape.rows; ++r) {
        for (int c = 0; c < shape.columns; ++c) {
            double dx = c - cx, dy = r - cy;
            // One pass is a counterclockwise quarter turn about the piece's centre with y up: (1,
            // 0) becomes (0, 1). The old dx is kept because dx is overwritten before dy is
            // computed from it.
            for (int t = 0; t < turns; ++t) {
                const double x = dx;
                dx = -dy;
                dy = x;
            }
            // Square (s, t) is centred at (s - 3, t - 3) in the level's space.
            const double sx = at.x + dx + 3, sy = at.y + dy + 3;
            // Square centres run from 0 to 6, so the board's area runs from -0.5 to 6.5. A place
            // at x = 3 with a cell offset of 1 gives 7 and is off the board. A value of exactly
            // 6.5 passes here but fails the whole-number test below.
            if (sx < -0.5 || sy < -0.5 || sx > kBoardSize - 0.5 || sy > kBoardSize - 0.5) {
                return what + " " + place + " puts part of its piece (template \"" + shape.name +
                       "\") off the board";
            }
            // The comparison has no tolerance; halves and whole numbers are exact in binary, so
            // valid places are not lost to rounding.
            if (sx != std::floor(sx) || sy != std::floor(sy)) {
                return what + " " + place + " does not put the cells of its piece (template \"" +
                       shape.name + "\") on squares";
            }
        }
    }
    return std::nullopt;
}

// What is wrong with a level whose row and file both exist; nothing when it can be played.
std::optional<std::string> CheckLevel(const LevelConfigInfo& row, const LevelFileInfo& file,
                                      const std::vector<PieceShapeInfo>& pieces) {
    const std::size_t n = row.blockTypes.size();
    if (n == 0) return std::string("the row lists no pieces");
    if (row.blockNum != static_cast<int>(n)) {
        return "\"block_num\" is " + std::to_string(row.blockNum) + ", but \"block_type\" lists " +
               std::to_string(n) + " pieces";
    }
    // Comes before the code and place checks, since both use these values as indices into pieces.
    for (std::size_t k = 0; k < n; ++k) {
        const int t = row.blockTypes[k];
        if (t < 0 || static_cast<std::size_t>(t) >= pieces.size()) {
            return "piece " + std::to_string(k) + " uses piece template " + std::to_string(t) +
                   "; there are " + std::to_string(pieces.size()) + " (0 to " +
                   std::to_string(static_cast<int>(pieces.size()) - 1) + ")";
        }
    }
    if (auto fault = CheckCodes(row.tileTypes, "block_info", kLastTileCode, row.blockTypes, pieces))
        return fault;
    if (auto fault = CheckCodes(row.tileDirs, "block_dir", kLastDirCode, row.blockTypes, pieces))
        return fault;
    // Both lists must have n entries, because the loop below reads them at the same k.
    if (file.answerPosition.size() != n || file.answerDirection.size() != n) {
        return "the solution has " + std::to_string(file.answerPosition.size()) + " places for " +
               std::to_string(n) + " pieces";
    }
    for (std::size_t k = 0; k < n; ++k) {
        const PieceShapeInfo& shape = pieces[static_cast<std::size_t>(row.blockTypes[k])];
        if (auto fault = CheckPlace(k, file.answerPosition[k], file.answerDirection[k], shape))
            return fault;
    }
    return std::nullopt;
}

}  // namespace

LevelSet LevelSet::Check(const LevelConfigTable& table, const std::vector<LevelFileInfo>& files,
                         const std::vector<PieceShapeInfo>& pieces) {
    LevelSet set;
    // Every index starts as not playable, so an index skipped further down needs no handling.
    set.playable_.assign(kMaxLevels, false);
    // Rows that could not be read: a level's own when their id could be, else the table's.
    std::map<std::int32_t, const LevelRowFault*> unreadRows;
    for (const LevelRowFault& f : table.rowFaults) {
        if (f.id && *f.id >= 1 && *f.id <= kMaxLevels) {
            // A fault counts against the level when rowNumbers names that very row for the id; a
            // faulty row that repeats an id held by another row adds no line. The lookup throws if
            // the id has no entry, so the table has to record unread rows there as well. The
            // stored pointer refers into table.rowFaults and is used during this call alone.
            if (table.rowNumbers.at(*f.id) == f.row) unreadRows[*f.id] = &f;
            continue;
        }
        set.faults_.push_back(table.location + ", row " + std::to_string(f.row) + ": " + f.what +
                              "; the row is left out");
    }
    for (const auto& [id, row] : table.rowNumbers) {
        if (id < 1 || id > kMaxLevels) {
            set.faults_.push_back(table.location + ", row " + std::to_string(row) + ": id " +
                                  std::to_string(id) + " is no level (ids run from 1 to " +
                                  std::to_string(kMaxLevels) + ")");
        }
    }
    for (int i = 0; i < kMaxLevels; ++i) {
        const std::size_t at = static_cast<std::size_t>(i);
        // Ids start at 1 and indices at 0: index 0 is id 1, index 49 is id 50.
        const LevelConfigInfo* row = table.GetLevelInfo(i + 1);
        const auto unread = unreadRows.find(i + 1);
        const bool hasRow = row != nullptr || unread != unreadRows.end();
        const LevelFileInfo* file = at < files.size() ? &files[at] : nullptr;
        // With neither a row nor a present file there is no level to report. A file without a row
        // goes on and becomes a fault.
        if (!hasRow && (file == nullptr || file->missing)) continue;  // past the set

        std::string where = "level " + std::to_string(i + 1) + " (" +
                            (file != nullptr ? file->file : std::string("no level file"));
        if (hasRow)
            where +=
                ", row " + std::to_string(table.rowNumbers.at(i + 1)) + " of " + table.location;
        where += ")";
        std::optional<std::string> fault;
        // Tested ahead of the null row, so that an unreadable row is reported by its cell's fault
        // and not as an absent id. The order also means CheckLevel is reached with both pointers
        // set.
        if (unread != unreadRows.end()) {
            fault = "its row cannot be read: " + unread->second->what;
        } else if (row == nullptr) {
            fault = table.location + " has no row with id " + std::to_string(i + 1);
        } else if (file == nullptr) {
            fault = "it has no level file";
        } else if (!file->problem.empty()) {
            fault = file->problem;
        } else {
            fault = CheckLevel(*row, *file, pieces);
        }
        if (fault) {
            set.faults_.push_back(where + ": " + *fault + "; it cannot be played");
        } else {
            set.playable_[at] = true;
        }
    }
    return set;
}

// A default-constructed set has no flags, so it answers false for every index.
bool LevelSet::IsPlayable(int levelIndex) const {
    return levelIndex >= 0 && static_cast<std::size_t>(levelIndex) < playable_.size() &&
           playable_[static_cast<std::size_t>(levelIndex)];
}

// Counts down in int, so the loop can end by passing 0; an empty set starts at -1 and skips it.
int LevelSet::LastPlayableIndex() const {
    for (int i = static_cast<int>(playable_.size()) - 1; i >= 0; --i) {
        if (playable_[static_cast<std::size_t>(i)]) return i;
    }
    return -1;
}

// With indices 0, 1 and 4 playable, 2 gives 4, and 5 also gives 4 through the fallback, so the
// result can lie below levelIndex. A negative index searches from 0.
int LevelSet::PlayableFrom(int levelIndex) const {
    for (int i = std::max(levelIndex, 0); i < static_cast<int>(playable_.size()); ++i) {
        if (playable_[static_cast<std::size_t>(i)]) return i;
    }
    return LastPlayableIndex();
}
