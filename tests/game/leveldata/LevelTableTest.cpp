// Level table loading: column handling, cell parsing, duplicate ids, error messages, manager.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/platform/headless/HeadlessPlatform.h"
#include "game/leveldata/LevelConfigTable.h"
#include "game/leveldata/TableManager.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using Groups = std::map<std::int32_t, std::vector<std::int32_t>>;

// Column names in the order the rows below follow: a row written for kKeys lists id, block_num,
// block_type, block_info, block_dir, so its third cell is always read as block_type.
const json kKeys = {"id", "block_num", "block_type", "block_info", "block_dir"};

// Gives each test its own directory with a tables folder, points a headless platform at it, and
// lets the test write level_config.json there and load it through the real loader.
class LevelTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture object is new for every test, so the counter has to be static to keep
        // counting. Together with the process id it keeps directories apart, both between tests of
        // one run and between test processes running side by side.
        static std::atomic<int> counter{0};
        root = fs::temp_directory_path() /
               ("level_table_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
        fs::create_directories(root / "tables");
        // The loader looks for tables/level_config.json under this path. The location built next
        // must name the same file in the same spelling, because the error tests compare messages
        // against it character by character.
        platform.SetStreamingAssetsPath(root.string());
        location = root.string() + "/tables/level_config.json";
    }
    void TearDown() override { fs::remove_all(root); }

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before any load starts. Opening it truncates the file, which lets a test write several
    // tables in turn.
    void WriteText(const std::string& text) { std::ofstream(location, std::ios::binary) << text; }
    // Builds well-formed tables. Tests that need broken JSON or missing members go through
    // WriteText instead, since a json value could not express them.
    void Write(const json& keys, const json& rows) {
        WriteText(json{{"keys", keys}, {"rows", rows}}.dump());
    }

    // For tables expected to load: a LevelTableError is not caught here and would fail the calling
    // test. Every call starts from a new table, so nothing carries over from an earlier load.
    LevelConfigTable Load(const json& keys, const json& rows) {
        Write(keys, rows);
        LevelConfigTable table;
        table.InitTableInfo(platform);
        return table;
    }

    // The message of the error the current file raises, and the table as the load left it.
    std::string LoadError(LevelConfigTable& table) {
        // Catches just the loader's own error type. Any other exception leaves this function and
        // fails the test, so a fault reported with the wrong type is noticed.
        try {
            table.InitTableInfo(platform);
        } catch (const LevelTableError& e) {
            return e.what();
        }
        // ADD_FAILURE records the failure and goes on, which is needed because the fatal gtest
        // macros return without a value and cannot be used in a function returning a string.
        ADD_FAILURE() << "the load did not fail";
        return {};
    }
    // For callers that need the message alone; the partly filled table is dropped.
    std::string LoadError() {
        LevelConfigTable table;
        return LoadError(table);
    }

    fs::path root;
    std::string location;
    engine::HeadlessPlatform platform;
};

TEST_F(LevelTableTest, ColumnOrderIsFreeAndUnknownColumnsAreNeverRead) {
    // Cells split on "|" into groups numbered from 0, and each group splits on commas: "4,1,0|2,5"
    // becomes group 0 with 4, 1, 0 and group 1 with 2, 5.
    const LevelConfigTable listed = Load(kKeys, {{1, 2, "0|3", "4,1,0|2,5", "0,1,2|3,0"}});
    // The unknown column holds a cell that could not be read, and the second row lacks it.
    const LevelConfigTable shuffled =
        Load({"block_dir", "block_type", "block_num", "block_info", "id", "note"},
             {{"0,1,2|3,0", "0|3", 2, "4,1,0|2,5", 1, {{"x", "1||"}}}, {"1", "1", "1", "1", "2"}});

    // Both tables describe the same level, one in the usual column order and one shuffled, so one
    // set of expectations has to hold for both.
    for (const LevelConfigTable* table : {&listed, &shuffled}) {
        const LevelConfigInfo* level = table->GetLevelInfo(1);
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->levelID, 1);
        EXPECT_EQ(level->blockNum, 2);
        EXPECT_EQ(level->blockTypes, (std::vector<std::int32_t>{0, 3}));
        EXPECT_EQ(level->tileTypes, (Groups{{0, {4, 1, 0}}, {1, {2, 5}}}));
        EXPECT_EQ(level->tileDirs, (Groups{{0, {0, 1, 2}}, {1, {3, 0}}}));
    }
    // This row has five cells for six columns. It loads because the missing one belongs to the
    // unknown column "note"; a missing cell of a known column is an error.
    EXPECT_NE(shuffled.GetLevelInfo(2), nullptr);
}

TEST_F(LevelTableTest, FirstRowOfAnIdWinsWhole) {
    const LevelConfigTable table =
        Load(kKeys, {{3, 1, "0", "4", "0"}, {3, 2, "1|2", "5|6", "1|2"}, {4, 1, "2", "1", "3"}});
    // Three rows hold two distinct ids. The second row with id 3 is dropped as a whole: neither
    // its block_num replaces the first one's, nor are its list values appended.
    ASSERT_EQ(table.levelData.size(), 2u);
    const LevelConfigInfo* level = table.GetLevelInfo(3);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->blockNum, 1);
    EXPECT_EQ(level->blockTypes, (std::vector<std::int32_t>{0}));
    EXPECT_EQ(level->tileTypes, (Groups{{0, {4}}}));
    EXPECT_EQ(level->tileDirs, (Groups{{0, {0}}}));
    EXPECT_NE(table.GetLevelInfo(4), nullptr);
}

TEST_F(LevelTableTest, AbsentColumnsLeaveDefaults) {
    // With no block_dir column the directions stay an empty map, and the other columns load as
    // usual.
    const LevelConfigTable noDirs =
        Load({"id", "block_num", "block_type", "block_info"}, {{1, 1, "0", "4,1"}});
    ASSERT_NE(noDirs.GetLevelInfo(1), nullptr);
    EXPECT_TRUE(noDirs.GetLevelInfo(1)->tileDirs.empty());
    EXPECT_EQ(noDirs.GetLevelInfo(1)->tileTypes, (Groups{{0, {4, 1}}}));

    // Without ids every row lands on 0, so only the first survives.
    const LevelConfigTable noIds = Load({"block_num", "block_type"}, {{5, "1"}, {6, "2"}});
    // Both rows get the default id 0, and the first-row rule keeps the one with block_num 5.
    ASSERT_EQ(noIds.levelData.size(), 1u);
    const LevelConfigInfo* level = noIds.GetLevelInfo(0);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->levelID, 0);
    EXPECT_EQ(level->blockNum, 5);
    EXPECT_EQ(level->blockTypes, (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(level->tileTypes.empty());
}

TEST_F(LevelTableTest, CellTextsParse) {
    // The cell is a json value rather than a string, so one list can hold both text cells and
    // plain numbers.
    struct Case {
        json cell;
        std::vector<std::int32_t> types;
    };
    // Blanks and tabs around a piece are skipped, one leading sign is accepted, and leading zeros
    // do not make a number octal. Both ends of the 32-bit range are still valid values.
    const std::vector<Case> cases = {
        {"4", {4}},
        {4, {4}},
        {-4, {-4}},
        {" 7", {7}},
        {"+7", {7}},
        {"\t-7 ", {-7}},
        {" +5 | -6|0", {5, -6, 0}},
        {"2147483647|-2147483648", {2147483647, INT32_MIN}},
        {"007", {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell.dump());
        // The row starts with a number, which matters here: nlohmann turns a braced list of pairs
        // that each start with a string into an object, and "rows" would then not be an array.
        const LevelConfigTable table = Load({"id", "block_type"}, {{1, c.cell}});
        ASSERT_NE(table.GetLevelInfo(1), nullptr);
        EXPECT_EQ(table.GetLevelInfo(1)->blockTypes, c.types);
    }

    // The single-number columns follow the same text rules as list pieces: " +9 " is id 9 and
    // "+12" is block_num 12.
    const LevelConfigTable groups =
        Load({"id", "block_info", "block_num"}, {{" +9 ", "1,2|3", "+12"}});
    const LevelConfigInfo* level = groups.GetLevelInfo(9);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->tileTypes, (Groups{{0, {1, 2}}, {1, {3}}}));
    EXPECT_EQ(level->blockNum, 12);
}

TEST_F(LevelTableTest, RepeatedColumnAppliesTwice) {
    const LevelConfigTable table =
        Load({"id", "block_type", "block_info", "id", "block_type", "block_info"},
             {{1, "0", "1,2|3", 2, "5", "4|6,7|8"}});
    // The later id cell overwrites the earlier one, so the row is stored under 2 and nothing is
    // left under 1.
    ASSERT_EQ(table.GetLevelInfo(1), nullptr);
    const LevelConfigInfo* level = table.GetLevelInfo(2);
    ASSERT_NE(level, nullptr);
    // List columns append where the id overwrites. Groups are joined by index: "1,2|3" followed by
    // "4|6,7|8" gives 1, 2, 4 in group 0, 3, 6, 7 in group 1 and a new group 2 with 8.
    EXPECT_EQ(level->blockTypes, (std::vector<std::int32_t>{0, 5}));
    EXPECT_EQ(level->tileTypes, (Groups{{0, {1, 2, 4}}, {1, {3, 6, 7}}, {2, {8}}}));
}

TEST_F(LevelTableTest, FiftyLevelsHaveNoNeighbours) {
    json rows = json::array();
    for (int id = 1; id <= 50; ++id)
        rows.push_back({id, 1, std::to_string(id % 4), "4", "0"});
    const LevelConfigTable table = Load(kKeys, rows);
    // An id just outside the table gives null rather than the nearest level.
    EXPECT_EQ(table.GetLevelInfo(0), nullptr);
    EXPECT_EQ(table.GetLevelInfo(51), nullptr);
    // The first and last id are checked with their own data: 1 % 4 is 1 and 50 % 4 is 2, so a
    // lookup that returned a neighbour would show a different block type.
    for (int id : {1, 50}) {
        ASSERT_NE(table.GetLevelInfo(id), nullptr);
        EXPECT_EQ(table.GetLevelInfo(id)->levelID, id);
        EXPECT_EQ(table.GetLevelInfo(id)->blockTypes, (std::vector<std::int32_t>{id % 4}));
    }
}

TEST_F(LevelTableTest, EmptyRowsLoadNothing) {
    // An empty array of rows is a valid table with no levels, not an error.
    EXPECT_TRUE(Load(kKeys, json::array()).levelData.empty());
}

TEST_F(LevelTableTest, CellErrorsNameRowColumnAndText) {
    struct Case {
        json keys;
        json badRow;  // follows one good row, so it is row 2
        std::string message;
    };
    // List columns report an empty piece or name the offending piece, while id and block_num speak
    // of the cell as a whole. That is why "" is "empty" for id but "has an empty piece" for
    // block_dir. Cells that are neither text nor integer are quoted as JSON, and cells are counted
    // from 1, so a row of three lacks cell 4, block_info.
    const std::vector<Case> cases = {
        {kKeys, {2, 1, "2|", "4", "0"}, R"(row 2, column "block_type": "2|" has an empty piece)"},
        {kKeys,
         {2, 1, "0", "1||2", "0"},
         R"(row 2, column "block_info": "1||2" has an empty piece)"},
        {kKeys, {2, 1, "0", "4", ""}, R"(row 2, column "block_dir": "" has an empty piece)"},
        {kKeys,
         {2, 1, "0", "4,|1", "0"},
         R"(row 2, column "block_info": "4,|1" has an empty piece)"},
        {kKeys, {2, 1, "|0", "4", "0"}, R"(row 2, column "block_type": "|0" has an empty piece)"},
        {kKeys, {2, 1, "0", "4", "0, "}, R"(row 2, column "block_dir": "0, " has an empty piece)"},
        {kKeys, {"x2", 1, "0", "4", "0"}, R"(row 2, column "id": "x2" is not an integer)"},
        {kKeys, {"", 1, "0", "4", "0"}, R"(row 2, column "id": "" is empty)"},
        {kKeys, {2, "1 1", "0", "4", "0"}, R"(row 2, column "block_num": "1 1" is not an integer)"},
        {kKeys, {2, "+", "0", "4", "0"}, R"(row 2, column "block_num": "+" is not an integer)"},
        {kKeys,
         {2, 1, "0|1.5", "4", "0"},
         R"(row 2, column "block_type": "0|1.5" has a piece "1.5" that is not an integer)"},
        {kKeys,
         {2, 1, "0", "4|+ 1", "0"},
         R"(row 2, column "block_info": "4|+ 1" has a piece "+ 1" that is not an integer)"},
        {kKeys,
         {"2147483648", 1, "0", "4", "0"},
         R"(row 2, column "id": "2147483648" is outside the 32-bit range)"},
        {kKeys,
         {2, 1, "-2147483649", "4", "0"},
         R"(row 2, column "block_type": "-2147483649" has a piece "-2147483649" outside the 32-bit range)"},
        {kKeys,
         {2, 3000000000u, "0", "4", "0"},
         R"(row 2, column "block_num": "3000000000" is outside the 32-bit range)"},
        {kKeys,
         {2, 1, "0", 1.5, "0"},
         R"(row 2, column "block_info": 1.5 is neither a string nor an integer)"},
        {kKeys,
         {2, 1, "0", "4", nullptr},
         R"(row 2, column "block_dir": null is neither a string nor an integer)"},
        {kKeys,
         {2, true, "0", "4", "0"},
         R"(row 2, column "block_num": true is neither a string nor an integer)"},
        {kKeys,
         {2, 1, "0"},
         R"(row 2, column "block_info": the row has 3 cells, this column is cell 4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badRow.dump());
        // The good first row shows that the number in the message is the row's own position,
        // counted from 1, and not a constant.
        Write(c.keys, {{1, 1, "0", "4", "0"}, c.badRow});
        // The whole message is compared, so a change of wording in the loader has to be matched in
        // the list above.
        EXPECT_EQ(LoadError(), location + ": " + c.message);
    }
}

TEST_F(LevelTableTest, FileErrorsNameTheFile) {
    struct Case {
        std::optional<std::string> text;  // none: no file
        std::string fragment;
    };
    // The faults go from the outside in: file, JSON syntax, top-level value, "keys", then "rows".
    // The number 1e600 is valid JSON grammar but too large for a double, so the parser rejects it
    // and it is reported as "not JSON". Elements and rows are counted from 1.
    const std::vector<Case> cases = {
        {std::nullopt, "cannot read the level table"},
        {R"({"keys": ["id"], "rows": [[1]})", "not JSON: "},
        {R"({"keys": ["id"], "rows": [[1e600]]})", "not JSON: "},
        {"[]", "not a JSON object"},
        {R"({"rows": []})", R"(no "keys" member)"},
        {R"({"keys": "id", "rows": []})", R"("keys" is not an array)"},
        {R"({"keys": ["id", 3], "rows": []})", R"("keys" element 2 is 3, not a string)"},
        {R"({"keys": ["id"]})", R"(no "rows" member)"},
        {R"({"keys": ["id"], "rows": {}})", R"("rows" is not an array)"},
        {R"({"keys": ["id"], "rows": [[1], 2]})", "row 2 is not an array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fragment);
        // Takes away the previous case's file, so a case without text really finds none. Removing
        // a file that does not exist is no error here.
        fs::remove(location);
        if (c.text) WriteText(*c.text);
        const std::string message = LoadError();
        // Searching backwards from position 0 can match just at the start, so this checks the
        // prefix. The rest is compared by fragment because the text after "not JSON: " comes from
        // the parser.
        EXPECT_EQ(message.rfind(location + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.fragment), std::string::npos) << message;
    }
}

TEST_F(LevelTableTest, ACellNestedDeepIsNamedNotQuotedWhole) {
    // Quoting it whole would recurse once per level and overflow the stack.
    WriteText(R"({"keys": ["id"], "rows": [[)" + std::string(400'000, '[') +
              std::string(400'000, ']') + "]]}");
    // Past 8 levels the message describes the cell instead of quoting it, so its length and the
    // work to build it do not grow with the nesting.
    EXPECT_EQ(LoadError(), location + R"(: row 1, column "id": an array nested deeper than 8 )"
                                      "levels is neither a string nor an integer");
    WriteText(R"({"keys": ["id"], "rows": [[[[1, 2, 3], )"
              R"({"a": "a long text to be cut short somewhere about here"}, "and more"]]]})");
    // A shallow but long cell is quoted as compact JSON and cut after 60 characters: 9 for
    // [[1,2,3], then 6 for {"a":" and 45 of the text, followed by three dots.
    EXPECT_EQ(LoadError(), location + R"(: row 1, column "id": [[1,2,3],{"a":"a long text to )"
                                      R"(be cut short somewhere about h... is neither a string )"
                                      "nor an integer");
}

TEST_F(LevelTableTest, RowsBeforeAFailureStay) {
    Write(kKeys, {{1, 1, "0", "4", "0"},
                  {2, 1, "1", "5", "1"},
                  {3, 1, "2|", "6", "2"},
                  {4, 1, "3", "4", "3"}});
    // The table is kept by the test and handed to LoadError, so what the failed load left in it
    // can be examined.
    LevelConfigTable table;
    EXPECT_NE(LoadError(table).find("row 3"), std::string::npos);
    // Rows are stored as they are read: 1 and 2 are in when row 3 throws, and row 4 is never
    // reached.
    EXPECT_EQ(table.levelData.size(), 2u);
    EXPECT_NE(table.GetLevelInfo(1), nullptr);
    EXPECT_NE(table.GetLevelInfo(2), nullptr);
}

TEST_F(LevelTableTest, ManagerOwnsTheTableItLoads) {
    engine::Scene scene(&platform);
    TableManager& manager = scene.CreateGameObject("Game").AddComponent<TableManager>();
    // The manager can be reached through Instance as soon as the component is added, but it has no
    // table until Initialized runs.
    EXPECT_EQ(TableManager::Instance(), &manager);
    EXPECT_EQ(manager.LevelConfigTable, nullptr);

    // The file is written after the manager exists, which works because Initialized is what reads
    // it.
    Write(kKeys, {{1, 2, "0|3", "4,1,0|2,5", "0,1,2|3,0"}});
    manager.Initialized();
    ASSERT_NE(manager.LevelConfigTable, nullptr);
    ASSERT_NE(manager.LevelConfigTable->GetLevelInfo(1), nullptr);
    EXPECT_EQ(manager.LevelConfigTable->GetLevelInfo(1)->blockNum, 2);

    // Clearing the scene destroys the manager, so the reference above must not be used after this
    // line; Instance is reset to null.
    scene.Clear();
    EXPECT_EQ(TableManager::Instance(), nullptr);
}

// The game's manager goes past a row it cannot read: that row is noted (with its id, when that
// can be read) and left out, and the rows after it load. A fault of the file still stops it.
TEST_F(LevelTableTest, ManagerLeavesOutARowItCannotReadAndKeepsTheRest) {
    engine::Scene scene(&platform);
    TableManager& manager = scene.CreateGameObject("Game").AddComponent<TableManager>();
    // Row 2 has a readable id and a bad block_type, row 3 an unreadable id, row 4 repeats id 2
    // with good cells, and row 5 is good.
    Write(kKeys, {{1, 1, "0", "4", "0"},
                  {2, 1, "1||", "5", "1"},
                  {"x", 1, "1", "5", "1"},
                  {2, 1, "1", "5", "1"},
                  {3, 1, "2", "6", "2"}});
    manager.Initialized();
    const LevelConfigTable& table = *manager.LevelConfigTable;
    EXPECT_NE(table.GetLevelInfo(1), nullptr);
    EXPECT_EQ(table.GetLevelInfo(2), nullptr);  // its first row is bad; no later one stands in
    EXPECT_NE(table.GetLevelInfo(3), nullptr);
    // The bad row still claims its id: 2 maps to row 2, which is what keeps row 4 from standing
    // in. Left-out rows count too, so id 3 is at row 5.
    EXPECT_EQ(table.rowNumbers.at(2), 2u);
    EXPECT_EQ(table.rowNumbers.at(3), 5u);
    // Row 4 is skipped as a repeat and is not listed as a fault.
    ASSERT_EQ(table.rowFaults.size(), 2u);
    EXPECT_EQ(table.rowFaults[0].row, 2u);
    EXPECT_EQ(table.rowFaults[0].id, 2);
    // The text has no file name or row number in front, unlike the message of a thrown error; the
    // row is held in its own field.
    EXPECT_EQ(table.rowFaults[0].what, R"(column "block_type": "1||" has an empty piece)");
    EXPECT_EQ(table.rowFaults[1].row, 3u);
    EXPECT_EQ(table.rowFaults[1].id, std::nullopt);
    EXPECT_EQ(table.rowFaults[1].what, R"(column "id": "x" is not an integer)");

    // Unfinished JSON has no rows to skip, so the manager lets the error through, and its table
    // pointer is still not null afterwards.
    WriteText("{");
    EXPECT_THROW(manager.Initialized(), LevelTableError);
    ASSERT_NE(manager.LevelConfigTable, nullptr);
}

}  // namespace
