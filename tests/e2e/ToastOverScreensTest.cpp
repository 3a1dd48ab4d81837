// A toast in the whole game: its card draws above every screen, and the runner still dumps it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runner/GameSession.h"
#include "app/runner/ScriptRunner.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "game/screens/toast/ToastManager.h"

namespace {

namespace fs = std::filesystem;

TEST(ToastOverScreens, TheCardDrawsAboveTheScreensAndTheDumpKeepsTheToast) {
    const fs::path dir =
        fs::temp_directory_path() / ("plugboard-toast-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    runner::SessionOptions o;
    o.assetsDir = PLUGBOARD_ASSETS_DIR;
    o.dataDir = dir;
    auto session = std::make_unique<runner::GameSession>(o);
    session->Wait(3000);  // past the splash, into the guided first level

    ASSERT_NE(ToastManager::Instance(), nullptr);
    ToastManager::Instance()->ShowToast("Level saved");
    session->Frames(2);
    engine::DrawList list;
    engine::BuildDrawList(session->scene(), *engine::Camera::main(), 1080, 1920, list);
    ASSERT_GE(list.commands.size(), 2u);
    // The card and then its text close the frame, over the scene and every screen.
    EXPECT_EQ(list.commands[list.commands.size() - 2].texture, "ui/toast");
    EXPECT_GE(list.commands.size() - 2, list.sceneCommands);

    std::string script = "dump\n";
    if (const char* shots = std::getenv("PLUGBOARD_SHOTS_DIR"))
        script = "screenshot " + std::string(shots) + "/toast-1080x1920.png\n" + script;
    std::istringstream in(script);
    std::ostringstream out, notes;
    runner::ScriptRunner(*session, out, notes).Run(in);
    const auto dump = nlohmann::json::parse(out.str());
    EXPECT_EQ(dump["screens"]["toasts"], nlohmann::json::array({"Level saved"}));

    session.reset();
    fs::remove_all(dir);
}

}  // namespace
