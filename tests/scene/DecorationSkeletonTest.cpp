// Decoration the game can do without (the splash's, a board character's and the mascot's
// skeletons), missing or broken: one warning naming the file, a stand-in, and the game goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/FolderAssets.h"
#include "scene/GameScene.h"
#include "scene/Mascot.h"
#include "scene/ScreenTemplates.h"
#include "tests/support/FixtureAssets.h"

namespace {

namespace fs = std::filesystem;

struct Warnings {
    Warnings() {
        previous = engine::SetLogSink([this](engine::LogSeverity s, std::string_view line) {
            if (s == engine::LogSeverity::Warning) lines.emplace_back(line);
        });
    }
    ~Warnings() { engine::SetLogSink(std::move(previous)); }
    // How many lines name `file`.
    int Naming(const std::string& file) const {
        int n = 0;
        for (const std::string& l : lines)
            n += l.find(file) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;
    engine::LogSink previous;
};

TEST(DecorationSkeletonTest, MissingOrBrokenIsNamedOnceAndStoodIn) {
    const std::string broken = R"({"skeleton": "x", "bones": []})";
    for (const char* name : {"splash", "mascot", "character_2"}) {
        for (const bool present : {false, true}) {
            SCOPED_TRACE(std::string(name) + (present ? " broken" : " missing"));
            testsupport::FixtureAssets assets(std::string("decoration-") + name);
            assets.RepeatFirstLevel(1);
            fs::create_directories(fs::path(assets.dir()) / "skeletons");
            // Every other decoration is there and sound, from the shipped art.
            for (const auto& e :
                 fs::directory_iterator(fs::path(PLUGBOARD_ASSETS_DIR) / "skeletons"))
                fs::copy(e.path(), fs::path(assets.dir()) / "skeletons" / e.path().filename());
            const std::string entry = std::string("skeletons/") + name + ".json";
            const std::string file = assets.dir() + "/" + entry;
            fs::remove(file);
            if (present) assets.Write(entry, broken);

            Warnings warnings;
            std::unique_ptr<scene::GameScene> data;
            ASSERT_NO_THROW(data = std::make_unique<scene::GameScene>(assets.dir()));
            // The fixtures hold no screen art, so the screens' skeletons are read here.
            std::unique_ptr<scene::ScreenTemplates> screens;
            ASSERT_NO_THROW(screens = std::make_unique<scene::ScreenTemplates>(data->assets()));
            EXPECT_EQ(warnings.Naming(file), 1);
            EXPECT_EQ(warnings.lines.size(), 1u);
            if (present) {
                EXPECT_EQ(warnings.Naming("\"bones\" is empty"), 1);
            }
        }
    }
}

}  // namespace
