// The shipped program's command line: options, exit status, errors, and progress across runs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;

// What one run left behind. The status keeps -1 when the process did not exit by itself, a value
// that none of the expected statuses 0, 1 and 2 can match.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the real binary through the shell, with its three standard streams redirected to files in a
// folder of this process. Each Run overwrites in.txt, out.txt and err.txt, so the texts are copied
// into the Outcome before the next run starts.
class HeadlessCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run side by side out of each other's folder;
        // clearing it first drops what an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("plugboard-command-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A file that cannot be opened reads as an empty string instead of failing here, so a lost
    // output shows up in the caller's own checks.
    static std::string Read(const fs::path& p) {
        std::ifstream f(p);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Runs the program with the arguments (shell words) and the script on standard input.
    Outcome Run(const std::string& args, const std::string& script = "") {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the shell opens it. With no script the file is still made, empty, so the
        // program meets the end of its input at once instead of waiting on the terminal.
        std::ofstream(dir / "in.txt") << script;
        // Only the paths added here are quoted. The arguments go in bare for the shell to split,
        // so a caller has to quote a path of its own, as the fixture member does.
        const std::string cmd = std::string("'") + PLUGBOARD_BINARY + "' " + args + " <'" +
                                (dir / "in.txt").string() + "' >'" + (dir / "out.txt").string() +
                                "' 2>'" + (dir / "err.txt").string() + "'";
        const int raw = std::system(cmd.c_str());
        Outcome o;
        // std::system hands back a wait status, not the exit code: on Linux an exit with 2 arrives
        // as 512, and WEXITSTATUS takes the 2 out again.
        o.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        o.out = Read(dir / "out.txt");
        o.err = Read(dir / "err.txt");
        return o;
    }
    const std::string fixture = std::string("--assets '") + PLUGBOARD_FIXTURE_ASSETS_DIR + "'";
    fs::path dir;
};

TEST_F(HeadlessCommandTest, BadOptionsAndScriptsStopWithStatusTwoAndSayWhy) {
    struct Case {
        std::string args, script;
        std::string err;  // part of the message
    };
    const Case cases[] = {
        {"--bogus", "", "unknown option \"--bogus\""},
        {"--headless --screen 1080", "", "--screen wants WIDTHxHEIGHT"},
        {"--headless --screen 0x100", "", "--screen wants WIDTHxHEIGHT"},
        {"--headless --step-ms 0", "", "--step-ms wants"},
        {"--headless --ads video", "", "--ads wants one of card|instant|fail-init|fail-show"},
        {"--headless --safe-area 110,0,60", "", "--safe-area wants TOP,RIGHT,BOTTOM,LEFT"},
        {"--headless --screen 1080x1920 --safe-area 1000,0,1000,0", "",
         "--safe-area 1000,0,1000,0 leaves no room on a 1080x1920 screen"},
        {"--headless --script", "", "--script needs a value"},
        {"--headless --script /nonexistent/play.txt", "", "\"/nonexistent/play.txt\""},
        {"--headless --script /tmp", "", "\"/tmp\": it is a folder"},
        {"--headless " + fixture, "dump\n\n# then\nfly 1 2\ndump\n",
         "standard input, line 4: unknown action \"fly\": fly 1 2"},
        {"--headless " + fixture, "start-level 7\n", "line 1: level index 7 cannot be built"},
        {"--headless " + fixture, "dump\nad-close\n", "line 2: no ad card shows: ad-close"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome o = Run(c.args, c.script);
        EXPECT_EQ(o.status, 2);
        EXPECT_NE(o.err.find(c.err), std::string::npos) << o.err;
    }
}

TEST_F(HeadlessCommandTest, DumpsGoToStandardOutputOneLineEach) {
    const Outcome o = Run("--headless --screen=720x1280 --safe-area=40,0,20,0 " + fixture,
                          "dump\nframes 2\ndump\n");
    ASSERT_EQ(o.status, 0) << o.err;
    std::istringstream lines(o.out);
    std::string first, second, rest;
    std::getline(lines, first);
    std::getline(lines, second);
    // A third read has to fail, so anything else printed to standard output, even an empty line,
    // breaks the test.
    EXPECT_FALSE(std::getline(lines, rest));
    EXPECT_EQ(nlohmann::json::parse(first)["screen"]["width"], 720);
    // The option gives insets as top, right, bottom, left, while the dump gives a box as x, y,
    // width, height: 40,0,20,0 on 720x1280 becomes x 0, y 40, width 720 and height 1280 - 40 - 20
    // = 1220.
    EXPECT_EQ(nlohmann::json::parse(first)["screen"]["safeArea"],
              nlohmann::json::array({0, 40, 720, 1220}));
    EXPECT_EQ(nlohmann::json::parse(second)["frame"], 2);
}

TEST_F(HeadlessCommandTest, ScriptFileAndDataDirCarryProgressToTheNextRun) {
    // The first wait lets the level's opening sequence pass, since a hint during it is refused;
    // the second leaves the hint time to win the level before quit.
    std::ofstream(dir / "win.txt") << "start-level 0\nwait 700\nhint\nwait 2000\nquit\ndump\n";
    // The test does not create this folder, so the prefs.json checked below shows that the program
    // made it.
    const std::string data = "--data-dir '" + (dir / "data").string() + "'";
    const Outcome won = Run("--headless " + fixture + " " + data + " --script '" +
                            (dir / "win.txt").string() + "'");
    ASSERT_EQ(won.status, 0) << won.err;
    EXPECT_EQ(won.out, "");  // nothing after quit is played
    EXPECT_TRUE(fs::exists(dir / "data" / "prefs.json"));

    // This is a new process with the same data folder, so what it knows of the win can only have
    // come from the files there.
    const Outcome next = Run("--headless " + fixture + " " + data, "dump\n");
    ASSERT_EQ(next.status, 0) << next.err;
    const nlohmann::json d = nlohmann::json::parse(next.out);
    EXPECT_EQ(d["progress"]["unlocked"], nlohmann::json::array({0}));
    EXPECT_EQ(d["now_Level_Index"], 1);
}

TEST_F(HeadlessCommandTest, OtherRunsSayWhatTheyDo) {
    const Outcome version = Run("--version");
    EXPECT_EQ(version.status, 0);
    // regex_match has to cover the whole output, so a second line or a missing newline fails as
    // well.
    EXPECT_TRUE(std::regex_match(version.out, std::regex("plugboard [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.out;
    const Outcome help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--headless"), std::string::npos);
    // Without --headless it is the window game, with options of its own.
    const Outcome window = Run("--window 10x10");
    EXPECT_EQ(window.status, 2);
    EXPECT_NE(window.err.find("--window wants"), std::string::npos) << window.err;
    EXPECT_EQ(Run("--headless --window 540x960").status, 2);
    // Where a display exists this run could open the game's window and keep std::system waiting
    // until it is closed, so it is tried only when neither variable is set.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        const Outcome noDisplay = Run("--data-dir '" + (dir / "d").string() + "' " + fixture);
        EXPECT_EQ(noDisplay.status, 1);
        EXPECT_NE(noDisplay.err.find("cannot"), std::string::npos) << noDisplay.err;
    }
    // The command line is well formed here and the start-up is what fails, which gives status 1;
    // bad options and bad scripts give 2.
    const Outcome noAssets = Run("--headless --assets /nonexistent/assets", "dump\n");
    EXPECT_EQ(noAssets.status, 1);
    EXPECT_NE(noAssets.err.find("/nonexistent/assets"), std::string::npos) << noAssets.err;
}

}  // namespace
