// The names the app gives the platform: the window's title, and the per-user folder a
// player's progress has always been saved in, which no upgrade may move.
#include "app/AppNames.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/platform/desktop/JsonFilePreferenceStore.h"
#include "engine/platform/sdl/SdlPlatform.h"

namespace {

namespace fs = std::filesystem;

TEST(AppNamesTest, SavedDataStaysWhereEveryEarlierVersionKeptIt) {
    const fs::path root =
        fs::temp_directory_path() / ("plugboard-names-" + std::to_string(::getpid()));
    fs::remove_all(root);
    setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
    setenv("HOME", (root / "home").c_str(), 1);

    engine::SdlWindowOptions w;
    app::NameTheGame(w);
    EXPECT_EQ(w.title, "Plugboard");
    {
        engine::SdlPlatform platform(w);
        // SDL's folder for the organisation and the app, as the window game has always used.
        EXPECT_EQ(platform.dataDir(), root / "xdg" / "Plugboard" / "plugboard" / "");
        EXPECT_EQ(platform.Preferences().Location(),
                  (root / "xdg" / "Plugboard" / "plugboard" / "prefs.json").string());
    }
    // Where the desktop keeps it when SDL has no folder to give.
    EXPECT_EQ(engine::DefaultDataFolder(app::kDataFolder), root / "xdg" / "plugboard");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(engine::DefaultDataFolder(app::kDataFolder),
              root / "home" / ".local" / "share" / "plugboard");

    // A platform given neither a folder nor a name for one has nowhere to save.
    EXPECT_THROW(engine::SdlPlatform(engine::SdlWindowOptions{}), std::invalid_argument);
    fs::remove_all(root);
}

}  // namespace
