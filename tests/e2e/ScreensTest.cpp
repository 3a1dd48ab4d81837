// The screens end to end through the runner and real touches, on the shipped assets with a data
// folder: the splash, the level select from the saved progress, settings, the game screen's
// buttons by name, and the back action.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "app/runner/GameSession.h"
#include "app/runner/ScriptRunner.h"
#include "engine/audio/AudioSourceComponent.h"
#include "game/audio/AudioManager.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/BoardManager.h"
#include "game/save/GameDataManager.h"
#include "game/screens/game/GameView.h"
#include "game/screens/levelselect/LevelView.h"
#include "game/screens/levelselect/ScrollView.h"
#include "game/support/Tool.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class ScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("plugboard-screens-" + std::to_string(::getpid()));
        fs::remove_all(dir);
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(dir);
    }
    // A new run of the game on the same data folder.
    void Run() {
        session.reset();
        runner::SessionOptions o;
        o.assetsDir = PLUGBOARD_ASSETS_DIR;
        o.dataDir = dir;
        // The buttons here ask for interstitials: answered at once, no card covers the screens.
        o.ads = *engine::StandInAdSettings::Named("instant");
        session = std::make_unique<runner::GameSession>(o);
    }
    json Play(const std::string& script) {
        std::istringstream in(script + "dump\n");
        std::ostringstream out, notes;
        runner::ScriptRunner(*session, out, notes).Run(in);
        std::istringstream lines(out.str());
        json last;
        for (std::string line; std::getline(lines, line);)
            last = json::parse(line);
        return last;
    }
    // A first run that leaves levels 1 and 2 won and the guided game done, then ends (saving).
    void SaveProgress(bool soundOn = true) {
        Run();
        GameDataManager& data = *GameDataManager::Instance();
        data.UnLockLevelData(0);
        data.UnLockLevelData(1);
        data.NoFirstGame();
        data.nowGameSetting.soundState = soundOn;
        session->End();
    }
    static std::string StateOf(const json& dump, int number) {
        for (const json& e : dump["screens"]["levelEntries"])
            if (e["number"] == number) return e["state"];
        return "not in view";
    }
    bool Muted(const std::string& use) {
        return AudioManager::Instance()->audioObjectDic.at(use)->mute();
    }

    fs::path dir;
    std::unique_ptr<runner::GameSession> session;
};

TEST_F(ScreensTest, AFirstRunGoesFromTheSplashStraightIntoTheGuidedLevel) {
    Run();
    EXPECT_EQ(Play("frames 1\n")["screens"]["top"], "LoadingWindow");
    const json d = Play("wait 2500\n");
    EXPECT_EQ(d["screens"]["top"], "GameView");
    EXPECT_EQ(d["now_Level_Index"], 0);
    EXPECT_FALSE(d["pieces"].empty());
    EXPECT_EQ(session->scene().Find("LevelView"), nullptr) << "the level select is not loaded";
}

TEST_F(ScreensTest, ALaterRunShowsTheLevelSelectFromTheSavedProgress) {
    SaveProgress();
    Run();
    const json d = Play("wait 2500\n");
    EXPECT_EQ(d["screens"]["top"], "LevelView");
    EXPECT_EQ(StateOf(d, 1), "won");
    EXPECT_EQ(StateOf(d, 2), "won");
    EXPECT_EQ(StateOf(d, 3), "current");
    EXPECT_EQ(StateOf(d, 4), "locked");
    // The row of the highest level reached is centred, as far as the list's end allows.
    ScrollView& list = *session->scene().FindObjectOfType<ScrollView>();
    EXPECT_EQ(list.ScrollPosition(), list.PositionFor(LevelView::RowOf(2), 0.5f));
    EXPECT_EQ(list.context().SelectedIndex, LevelView::RowOf(2));

    // A locked entry takes the tap and starts nothing; a won one starts its level.
    EXPECT_EQ(Play("click-level 4\n")["screens"]["top"], "LevelView");
    const json started = Play("click-level 1\nwait 1500\n");
    EXPECT_EQ(started["screens"]["top"], "GameView");
    EXPECT_EQ(started["now_Level_Index"], 0);
    EXPECT_FALSE(started["pieces"].empty());
    // Back: from the game screen to the level select, then the game closes in order.
    EXPECT_EQ(Play("back\n")["screens"]["top"], "LevelView");
    Play("back\n");
    EXPECT_TRUE(session->ended());
}

TEST_F(ScreensTest, SettingsSwitchTheSoundAndMusicAndTheRunAfterKeepsThem) {
    SaveProgress(false);
    Run();
    json d = Play("wait 2500\nclick Settings\n");
    EXPECT_TRUE(d["screens"]["settings"]["shown"]);
    EXPECT_EQ(d["Is_Game_Paused"], true);
    EXPECT_FALSE(d["screens"]["settings"]["sound"]) << "as the last run left it";
    EXPECT_TRUE(Muted("Place"));
    EXPECT_FALSE(Muted("BGM"));
    d = Play("click SoundSwitch\nclick MusicSwitch\n");
    EXPECT_TRUE(d["screens"]["settings"]["sound"]);
    EXPECT_FALSE(d["screens"]["settings"]["music"]);
    EXPECT_FALSE(Muted("Place"));
    EXPECT_TRUE(Muted("BGM")) << "music off mutes only the music";
    d = Play("back\n");  // back closes the panel first
    EXPECT_FALSE(d["screens"]["settings"]["shown"]);
    EXPECT_EQ(d["Is_Game_Paused"], false);
    session->End();

    Run();
    d = Play("wait 2500\n");
    EXPECT_TRUE(d["screens"]["settings"]["sound"]);
    EXPECT_FALSE(d["screens"]["settings"]["music"]);
    EXPECT_TRUE(Muted("BGM"));
}

TEST_F(ScreensTest, ResetStartsTheCurrentLevelAndHomeShowsTheLevelSelect) {
    SaveProgress();
    Run();
    json d = Play("wait 2500\nclick Settings\nclick Reset\nwait 1500\n");
    EXPECT_EQ(d["screens"]["top"], "GameView");
    EXPECT_EQ(d["now_Level_Index"], 2);
    EXPECT_FALSE(d["pieces"].empty());
    EXPECT_FALSE(d["screens"]["settings"]["shown"]);
    d = Play("back\nframes 1\n");
    EXPECT_EQ(d["screens"]["top"], "LevelView");
    EXPECT_TRUE(d["pieces"].empty()) << "the board is cleared";
    d = Play("click Settings\nclick Home\n");
    EXPECT_EQ(d["screens"]["top"], "LevelView");
    EXPECT_FALSE(d["screens"]["settings"]["shown"]);
    EXPECT_EQ(d["Is_Game_Paused"], false);
}

TEST_F(ScreensTest, AFlingScrollsOnAndSlowsAndTheEndsAreSoft) {
    SaveProgress();
    Run();
    Play("wait 2500\n");
    ScrollView& list = *session->scene().FindObjectOfType<ScrollView>();
    const float start = list.ScrollPosition();
    Play("scroll 500\n");  // a finger drag down: the rows above come into view
    const float released = list.ScrollPosition();
    EXPECT_LT(released, start);
    Play("frames 3\n");
    const float gliding = list.ScrollPosition();
    EXPECT_LT(gliding, released) << "the list keeps moving after the finger lifts";
    Play("frames 3\n");
    EXPECT_LT(released - gliding, released - list.ScrollPosition()) << "and goes on";
    Play("wait 3000\n");
    EXPECT_TRUE(list.AtRest());
    // Far past the bottom end: it springs back to exactly that end.
    Play("scroll -3000\nwait 3000\n");
    EXPECT_EQ(list.ScrollPosition(), list.MaxScrollPosition());
    EXPECT_LT(list.createdCells(), 13) << "only the rows in view and a margin exist";
}

TEST_F(ScreensTest, TheGameScreensButtonsAnswerToTheirNamesInTheRunner) {
    SaveProgress();
    Run();
    const auto names = [](const json& d) {
        std::set<std::string> out;
        for (const json& c : d["screens"]["controls"])
            out.insert(c["name"].get<std::string>());
        return out;
    };
    json d = Play("wait 2500\nclick-level 3\nwait 1500\n");
    EXPECT_EQ(d["screens"]["top"], "GameView");
    // "Character" is the mascot, which eats when tapped.
    EXPECT_EQ(names(d), (std::set<std::string>{"cancelBtn", "settingBtn", "resetBtn", "HintBtn",
                                               "Privacy", "Character"}));
    EXPECT_TRUE(Play("click settingBtn\n")["screens"]["settings"]["shown"]);
    EXPECT_FALSE(Play("click Close\n")["screens"]["settings"]["shown"]);
    // Level 3 (index 2) gives the hint without a video; it solves the level.
    d = Play("click HintBtn\nwait 6000\n");
    EXPECT_NE(std::find(d["events"].begin(), d["events"].end(), "GAMEWIN"), d["events"].end());
    EXPECT_EQ(names(d),
              (std::set<std::string>{"cancelBtn", "nextBtn", "HintBtn", "Privacy", "Character"}));
    d = Play("click nextBtn\nwait 1500\n");
    EXPECT_EQ(d["now_Level_Index"], 3);
    EXPECT_TRUE(names(d).contains("resetBtn"));
    // A new level from the script while the screen shows sets the controls up for it too.
    Play("start-level 7\nwait 1500\n");
    EXPECT_EQ(session->scene().FindObjectOfType<GameView>()->levelText->text, Tool::GetText(8));
    EXPECT_EQ(Play("click resetBtn\n")["inputBlocks"], json::array());
    EXPECT_EQ(Play("click cancelBtn\n")["screens"]["top"], "LevelView");
}

}  // namespace
