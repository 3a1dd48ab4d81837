// The shipped program killed right after a win or a switch change, with no pause between: the
// saved file already holds the change. PLUGBOARD_WIN_KILL_ROUNDS sets the kills after a win (100).
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/desktop/JsonFilePreferenceStore.h"
#include "game/save/GameDataManager.h"
#include "tests/app/RunnerFixture.h"
#include "tests/support/PipedRunner.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Instant ads: no ad card over the settings panel to take the switch's touches.
const std::vector<std::string> kInstantAds = {"--ads", "instant"};

bool Raised(const json& dump, const std::string& event) {
    const json& events = dump["events"];
    return events.is_array() && std::find(events.begin(), events.end(), event) != events.end();
}

// What `data` holds under `key` as the next start of the game would read it.
json Stored(const fs::path& data, const std::string& key) {
    engine::JsonFilePreferenceStore saved(data);
    return json::parse(saved.GetString(key), nullptr, false);
}

class KilledAfterAChangeTest : public testsupport::RunnerFixture {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("plugboard-change-kills-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        session.reset();
        fs::remove_all(dir);
    }

    fs::path dir;
};

// Level 1 of the fixture set is played to its win; one dump a frame after the last piece lets
// go, and 10 ms after the dump that shows "GAMEWIN" the runner is killed. Each round the file
// holds the win, whole, and no save is left half done.
TEST_F(KilledAfterAChangeTest, AKillTenMillisecondsAfterTheWinKeepsIt) {
    // The moves are found, and checked to win, here; the killed runners make the same ones.
    const std::string opening = "start-level 0\nwait 700\n";
    const json start = PlayOneDump(opening + "dump\n");
    ASSERT_FALSE(start["pieces"].empty());
    std::string moves;
    for (std::size_t k = 0; k < start["pieces"].size(); ++k)
        moves += DragToSolution(start, static_cast<int>(k));
    ASSERT_EQ(PlayOneDump(moves + "wait 3000\ndump\n")["progress"]["nowLevelIndex"], 1)
        << "the moves do not win level 1";
    session.reset();
    std::string watch;
    for (int i = 0; i < 300; ++i)  // 5 s of frames: the win comes well within them
        watch += "frames 1\ndump\n";

    int rounds = 100;
    if (const char* env = std::getenv("PLUGBOARD_WIN_KILL_ROUNDS")) rounds = std::atoi(env);
    constexpr int kWorkers = 4;
    std::mutex lock;
    std::vector<std::string> faults;
    int killed = 0;
    auto worker = [&](int w) {
        for (int round = w; round < rounds; round += kWorkers) {
            const fs::path data = dir / ("round" + std::to_string(round));
            fs::create_directories(data);
            std::string fault;
            {
                testsupport::PipedRunner child(data, PLUGBOARD_FIXTURE_ASSETS_DIR, kInstantAds);
                bool won = false;
                if (child.pid() > 0 && child.Send(opening + moves + watch)) {
                    while (!won) {
                        const json d = child.Dump();
                        if (d.is_discarded()) break;
                        won = Raised(d, "GAMEWIN");
                    }
                }
                if (!won) {
                    fault = "no GAMEWIN from the runner";
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                    ::kill(child.pid(), SIGKILL);
                    const int status = child.Wait();
                    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL)
                        fault = "the runner was not killed but ended: " + std::to_string(status);
                }
            }
            if (fault.empty()) {
                const json levels = Stored(data, GameDataManager::LEVELDATA);
                if (!levels.is_object() || levels["levelDataList"].empty() ||
                    levels["levelDataList"][0]["unlock"] != true) {
                    fault = "the win is not saved: " + ReadAll(data / "prefs.json");
                } else if (fs::exists(data / "prefs.json.tmp")) {
                    fault = "a save was left half done";
                }
            }
            fs::remove_all(data);
            std::lock_guard<std::mutex> g(lock);
            if (fault.empty()) {
                ++killed;
            } else {
                faults.push_back("round " + std::to_string(round) + ": " + fault);
            }
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back(worker, w);
    for (std::thread& t : workers)
        t.join();
    for (const std::string& f : faults)
        ADD_FAILURE() << f;
    EXPECT_EQ(killed, rounds);
}

// A player past the guided game opens the settings on the level select and flips a switch; the
// runner is killed as soon as it has shown the flip. The next start has the switch as flipped.
TEST_F(KilledAfterAChangeTest, AKillRightAfterASwitchChangeKeepsTheSwitch) {
    struct Case {
        const char* control;
        bool soundState, bgmState;
    };
    const Case cases[] = {{"SoundSwitch", false, true}, {"MusicSwitch", true, false}};
    session.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        const fs::path data = dir / c.control;
        fs::create_directories(data);
        std::ofstream(data / "prefs.json")
            << R"({"strings":{"FIRSTGAMEONE_com.Quarnvelle.MORVELTASKIN":"false"},"floats":{}})";
        testsupport::PipedRunner child(data, PLUGBOARD_ASSETS_DIR, kInstantAds);
        ASSERT_GT(child.pid(), 0);
        ASSERT_TRUE(child.Send("wait 2500\nclick Settings\ndump\nclick " + std::string(c.control) +
                               "\ndump\n"));
        const json before = child.Dump();
        ASSERT_FALSE(before.is_discarded());
        ASSERT_FALSE(child.Dump().is_discarded()) << "the runner ended before the switch";
        ::kill(child.pid(), SIGKILL);
        const int status = child.Wait();
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        const json setting = Stored(data, GameDataManager::GAMESETTINGJSON);
        ASSERT_TRUE(setting.is_object()) << ReadAll(data / "prefs.json");
        EXPECT_EQ(setting, (json{{"soundState", c.soundState}, {"bgmState", c.bgmState}}));
    }
}

}  // namespace
