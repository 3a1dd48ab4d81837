// The level set checked when it loads: a bad level (its file, its table row, or the two against
// each other) is reported with its file, row and fault and left out; every other level plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/leveldata/TableManager.h"
#include "game/support/EventManager.h"
#include "tests/support/FixtureAssets.h"
#include "tests/support/GameHarness.h"

namespace {

using testsupport::FixtureAssets;
using testsupport::GameHarness;

// The text stops inside the open "rows" array. Whoever uses it appends the rows and then "]}" to
// close it.
const char* kKeys = R"({"keys":["id","block_num","block_type","block_info","block_dir"],"rows":[)";
// Starts with the comma that follows the id and ends with the bracket that closes the row. A
// replacement passed to Row must have the same shape.
const std::string kGoodRow = R"(,2,"1|2","4,1|4,1","0,0|0,0"])";

// Texts are appended piece by piece: GCC 12 at -O3 mistakes `"[" + std::to_string(id)` for an
// overlapping copy (-Wrestrict).
std::string Row(int id, const std::string& rest = kGoodRow) {
    std::string row = "[";
    return row.append(std::to_string(id)).append(rest);
}

// The fixture's level (two pieces: 2x1 and 1x2), with parts replaced.
const std::string kFixed1 = R"({"square": [2, 4], "type": 2, "kind": 1, "dir": 2})";
// With the defaults this gives a sound level. Each argument replaces one part, so a case can spoil
// that part and leave the others intact. Passing an id that differs from the file's number
// produces the mismatch case.
std::string LevelText(int id, const std::string& fixed1 = kFixed1,
                      const std::string& answers = R"([[-0.5, 1], [1, -0.5]])",
                      const std::string& angles = "[0, 0]") {
    std::string text = "{\"id\":";
    return text.append(std::to_string(id)) +
           R"(, "fixed": [{"square": [0, 0], "type": 0, "kind": 0, "dir": 0}, )" + fixed1 +
           R"(], "answerPosition": )" + answers + R"(, "answerDirection": )" + angles + "}";
}

// A case spoils level 2 in one place, either its file or its table row, and leaves the other field
// empty. That way the single expected fault can be traced to a single cause.
struct Damage {
    const char* name;
    std::string level2;  // level_002.json; empty: the good one; "-": no file
    std::string row2;    // the table's row 2; empty: the good one; "-": no row
    std::string what;    // the fault as the report words it
};

// Captures warnings and errors while a game starts.
struct LogCapture {
    std::vector<std::string> lines;
    engine::LogSink old;
    // The sink keeps a pointer to this object, so a capture must stay where it was built: a copy
    // or a move would leave the sink writing to the first one.
    LogCapture() {
        old = engine::SetLogSink([this](engine::LogSeverity s, std::string_view t) {
            if (s != engine::LogSeverity::Info) lines.emplace_back(t);
        });
    }
    // Restoring the sink in the destructor also covers a fatal check that leaves the test early.
    ~LogCapture() { engine::SetLogSink(std::move(old)); }
    std::vector<std::string> Containing(const std::string& text) const {
        std::vector<std::string> found;
        for (const auto& l : lines) {
            if (l.find(text) != std::string::npos) found.push_back(l);
        }
        return found;
    }
};

class LevelSetCheckTest : public ::testing::Test {
protected:
    void TearDown() override { EventManager::To_Remove_All_Events(); }
};

TEST_F(LevelSetCheckTest, ABadLevelIsReportedWithFileRowAndFaultAndLeftOut) {
    const std::string forty = [] {
        std::string s;
        for (int i = 0; i < 40; ++i)
            s += i ? ",1" : "1";
        return s;
    }();
    // Some numbers traced: a 1x2 piece centred at y = 3.5 covers rows 6 and 7, and the board ends
    // at row 6. An x of 1.3 lies 4.3 squares from the first column, so it matches no square.
    // 4294967298 is 2^32 + 2 and would turn into the valid type 2 if it were cut to 32 bits before
    // the range check.
    const Damage cases[] = {
        {"solution off the board", LevelText(2, kFixed1, "[[-0.5, 1], [1, 3.5]]"), "",
         "solution place 1 (1, 3.5) puts part of its piece (template \"1x2\") off the board"},
        {"solution between squares", LevelText(2, kFixed1, "[[-0.5, 1], [1.3, -0.5]]"), "",
         "solution place 1 (1.3, -0.5) does not put the cells"},
        {"solution angle", LevelText(2, kFixed1, "[[-0.5, 1], [1, -0.5]]", "[0, 45]"), "",
         "turns its piece by 45 degrees, not a quarter turn"},
        {"no level file", "-", "", "the file is missing"},
        {"no table row", "", "-", "has no row with id 2"},
        {"block_type 999", "", R"(,2,"1|999","4,1|4,1","0,0|0,0"])",
         "piece 1 uses piece template 999; there are 8"},
        {"40 codes for a 4-cell piece", "", R"(,2,"3|2",")" + forty + R"(|4,1","0,0|0,0"])",
         "piece 0 has 40 \"block_info\" codes, but its template \"2x2\" has 4 cells"},
        {"3 answers for 2 pieces",
         LevelText(2, kFixed1, "[[-0.5, 1], [1, -0.5], [0, 0]]", "[0, 0, 0]"), "",
         "the solution has 3 places for 2 pieces"},
        {"groups for fewer pieces", "", R"(,2,"1|2","4,1","0,0|0,0"])",
         "\"block_info\" has 1 groups of codes for 2 pieces"},
        {"tile code 9", "", R"(,2,"1|2","4,9|4,1","0,0|0,0"])",
         "piece 0 has the \"block_info\" code 9 for cell 1; codes run from 0 to 6"},
        {"direction code 4", "", R"(,2,"1|2","4,1|4,1","0,0|4,0"])",
         "piece 1 has the \"block_dir\" code 4"},
        {"block_num disagrees", "", R"(,3,"1|2","4,1|4,1","0,0|0,0"])",
         "\"block_num\" is 3, but \"block_type\" lists 2 pieces"},
        {"cell type 4294967298",
         LevelText(2, R"({"square": [2, 4], "type": 4294967298, "kind": 1, "dir": 2})"), "",
         "fixed cell 1: \"type\" must be an integer from 0 to 3, not 4294967298"},
        {"square [2.5, 3.9]",
         LevelText(2, R"({"square": [2.5, 3.9], "type": 2, "kind": 1, "dir": 2})"), "",
         "fixed cell 1: \"square\" must be a whole number from 0 to 6, not 2.5"},
        {"id disagrees with the name", LevelText(7), "", "\"id\" is 7, the file name says 2"},
        {"not JSON", "{\"id\": 2,", "", "not JSON"},
        {"a number past any double", "{\"id\": 2e400}", "", "not JSON"},
        // Quoting the value whole would recurse 400,000 deep and overflow the stack.
        {"an id nested 400,000 deep",
         "{\"id\": " + std::string(400'000, '[') + std::string(400'000, ']') + "}", "",
         "\"id\" must be an integer from -2147483648 to 2147483647, not an array nested deeper "
         "than 8 levels"},
        {"a cell that cannot be read", "", R"(,2,"1||2","4,1|4,1","0,0|0,0"])",
         "its row cannot be read: column \"block_type\": \"1||2\" has an empty piece"},
        {"a row short of a column", "", R"(,2,"1|2","4,1|4,1"])",
         "its row cannot be read: column \"block_dir\": the row has 4 cells"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureAssets assets("levelset-check");
        std::string rows;
        // Levels 1 and 3 get good files and good rows in each case, so whatever is left out or
        // reported can come from level 2 alone.
        for (int id = 1; id <= 3; ++id) {
            const std::string path = "levels/level_00" + std::to_string(id) + ".json";
            if (id != 2 || c.level2.empty()) {
                assets.Write(path, LevelText(id));
            } else if (c.level2 != "-") {
                assets.Write(path, c.level2);
            }
            // Skipping before the comma is added keeps the table valid JSON when the row is left
            // out; the fault must be the absent row and not a broken table.
            if (id == 2 && c.row2 == "-") continue;
            if (!rows.empty()) rows += ",";
            rows += id == 2 && !c.row2.empty() ? Row(id, c.row2) : Row(id);
        }
        assets.Write("tables/level_config.json", kKeys + rows + "]}");

        // The capture is set up before the harness so that reports made during the start are
        // caught. It is also destroyed after the harness, since locals go in reverse order.
        LogCapture log;
        GameHarness h(assets.dir());
        h.Start();
        ASSERT_TRUE(h.game().IsInitialized());
        const LevelSet& set = TableManager::Instance()->levelSet;
        // Indexes count from 0 and ids from 1, so index 1 is the damaged level 2.
        EXPECT_TRUE(set.IsPlayable(0));
        EXPECT_FALSE(set.IsPlayable(1));
        EXPECT_TRUE(set.IsPlayable(2));
        EXPECT_FALSE(h.board().IsBuildable(1));
        EXPECT_TRUE(h.board().IsBuildable(2));
        // Exactly one fault is expected: a damaged level must not bring further reports about
        // itself or its neighbours.
        ASSERT_EQ(set.faults().size(), 1u);
        const std::string& fault = set.faults()[0];
        EXPECT_NE(fault.find("level 2 (" + assets.dir() + "/levels/level_002.json"),
                  std::string::npos)
            << fault;
        // When the row is absent there is no row to point at, so its place is not expected in the
        // text.
        if (c.row2 != "-") {
            EXPECT_NE(fault.find("row 2 of " + assets.dir() + "/tables/level_config.json"),
                      std::string::npos)
                << fault;
        }
        EXPECT_NE(fault.find(c.what), std::string::npos) << fault;
        // Searching for the whole fault text shows that the log carries the same words as the list
        // of faults, and carries them once.
        EXPECT_EQ(log.Containing(fault).size(), 1u) << "reported once, in every build";

        // Around it the game plays on: the next level after 1 is 3.
        h.game().now_Level_Index = 0;
        h.game().To_Next_Level();
        EXPECT_EQ(h.game().now_Level_Index, 2);
        ASSERT_TRUE(h.board().NowLevel.alive());
        EXPECT_EQ(h.board().NowLevel->levelIndex, 2);
        // The result is an index and not a count: two levels can be played here, yet the last one
        // is still at index 2.
        EXPECT_EQ(h.game().LastPlayableLevelIndex(), 2);
    }
}

// A missing level_010.json leaves a hole at index 9, not a set of nine; a player who has won
// levels 1 to 9 goes on with level 11.
TEST_F(LevelSetCheckTest, AGapNeverCutsTheSet) {
    FixtureAssets assets("levelset-gap");
    assets.RepeatFirstLevel(50);
    std::filesystem::remove(assets.dir() + "/levels/level_010.json");
    std::string won = R"({"nowPlayLevel":0,"levelDataList":[)";
    // Indexes 0 to 8 are won. The first one not won is 9, which is the hole, so the start has to
    // move on to 10.
    for (int i = 0; i < 52; ++i) {
        won += std::string(i ? "," : "") + "{\"levelIndex\":" + std::to_string(i) +
               ",\"unlock\":" + (i < 9 ? "true" : "false") + "}";
    }
    won += "]}";
    GameHarness h(assets.dir());
    h.platform.Preferences().SetString(GameDataManager::LEVELDATA, won);
    h.Start();
    ASSERT_TRUE(h.game().IsInitialized());
    const LevelSet& set = TableManager::Instance()->levelSet;
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(set.IsPlayable(i), i != 9) << i;
    EXPECT_EQ(h.game().now_Level_Index, 10);
    // Although just 49 of the 50 levels can be played, the last index stays 49. Deriving it from
    // the number of playable levels would give 48 and cut off the final level.
    EXPECT_EQ(h.game().LastPlayableLevelIndex(), 49);
    // Stepping on from 8 has to jump over the hole as well, not just the choice made at start-up.
    h.game().now_Level_Index = 8;
    h.game().To_Next_Level();
    EXPECT_EQ(h.game().now_Level_Index, 10);
    EXPECT_EQ(h.board().NowLevel->levelIndex, 10);
}

// A table of which no level can be played stops the start-up, naming the table; so does a
// table that cannot be read.
TEST_F(LevelSetCheckTest, NoPlayableLevelStopsTheStartUpNamingTheTable) {
    struct Case {
        const char* name;
        std::string table;
        std::string what;
    };
    // The first three tables parse as JSON but yield no level; in the third, the row has four
    // cells for five keys, and the message goes on to quote that first fault. The last table is
    // not JSON at all, so it is reported as such.
    const Case cases[] = {
        {"no \"block_dir\" column",
         R"({"keys":["id","block_num","block_type","block_info"],"rows":[[1,2,"1|2","4,1|4,1"]]})",
         "no level of the table can be played"},
        {"no rows", R"({"keys":["id"],"rows":[]})", "no level of the table can be played"},
        {"its one row short of a column", std::string(kKeys) + R"([1,2,"1|2","4,1|4,1"]]})",
         "no level of the table can be played; the first fault: level 1 ("},
        {"not JSON", "{", "not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureAssets assets("levelset-none");
        // The level file is good in each case, so the table alone is the reason that nothing can
        // be played.
        assets.Write("levels/level_001.json", LevelText(1));
        assets.Write("tables/level_config.json", c.table);
        LogCapture log;
        GameHarness h(assets.dir());
        h.Start();
        EXPECT_FALSE(h.game().IsInitialized());
        const auto stopped = log.Containing(assets.dir() + "/tables/level_config.json: ");
        // Checked fatally because back() on an empty vector is undefined. The last matching line
        // is the one examined, so earlier reports that also name the table do not decide the
        // result.
        ASSERT_FALSE(stopped.empty());
        EXPECT_NE(stopped.back().find(c.what), std::string::npos) << stopped.back();
    }
}

}  // namespace
