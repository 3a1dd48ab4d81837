// Writes a throw-away assets folder for tests that need a level set of a particular shape.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace testsupport {

class FixtureAssets {
public:
    // A copy of the fixture set's pieces and sounds, with no levels yet.
    explicit FixtureAssets(const std::string& name)
        : dir_(std::filesystem::temp_directory_path() /
               ("plugboard-" + name + "-" + std::to_string(::getpid()))) {
        namespace fs = std::filesystem;
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "levels");
        fs::create_directories(dir_ / "tables");
        const fs::path src = PLUGBOARD_FIXTURE_ASSETS_DIR;
        fs::copy(src / "pieces.json", dir_ / "pieces.json");
        fs::copy(src / "sounds", dir_ / "sounds", fs::copy_options::recursive);
    }
    ~FixtureAssets() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    FixtureAssets(const FixtureAssets&) = delete;
    FixtureAssets& operator=(const FixtureAssets&) = delete;

    std::string dir() const { return dir_.string(); }
    void Write(const std::string& relative, const std::string& text) const {
        std::ofstream(dir_ / relative, std::ios::binary) << text;
    }
    // n copies of the fixture's first level (two pieces, no turning), ids 1..n.
    void RepeatFirstLevel(int n) const {
        std::string rows;
        for (int id = 1; id <= n; ++id) {
            if (id > 1) rows += ",";
            // Appended piece by piece: GCC 12 at -O3 mistakes `"[" + std::to_string(id)` for an
            // overlapping copy (-Wrestrict).
            rows.append("[")
                .append(std::to_string(id))
                .append(",2,\"1|2\",\"4,1|4,1\",\"0,0|0,0\"]");
            char name[32];
            std::snprintf(name, sizeof name, "levels/level_%03d.json", id);
            std::string level = "{\"id\":";
            Write(name, level.append(std::to_string(id)) + R"(,
  "fixed": [{"square": [0, 0], "type": 0, "kind": 0, "dir": 0},
            {"square": [2, 4], "type": 2, "kind": 1, "dir": 2},
            {"square": [4, 2], "type": 2, "kind": 1, "dir": 0}],
  "answerPosition": [[-0.5, 1], [1, -0.5]], "answerDirection": [0, 0]})");
        }
        Write("tables/level_config.json",
              R"({"keys":["id","block_num","block_type","block_info","block_dir"],"rows":[)" +
                  rows + "]}");
    }

private:
    std::filesystem::path dir_;
};

}  // namespace testsupport
