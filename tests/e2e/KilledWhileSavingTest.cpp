// The shipped program killed at random moments while it saves, over and over: each time the
// preference file left behind is the old one or the new one, whole. PLUGBOARD_KILL_ROUNDS sets
// the number of kills (200).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/desktop/JsonFilePreferenceStore.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// The runner on `script` with the data folder `data`; its standard output is read through
// `out`, its log goes nowhere.
struct Child {
    pid_t pid = -1;
    int out = -1;
};

Child Spawn(const fs::path& script, const fs::path& data) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string scriptArg = script.string(), dataArg = data.string();
    // Instant ads: no ad card over the settings panel to take the switch's touches.
    const char* argv[] = {PLUGBOARD_BINARY, "--headless",    "--assets", PLUGBOARD_ASSETS_DIR,
                          "--ads",          "instant",       "--script", scriptArg.c_str(),
                          "--data-dir",     dataArg.c_str(), nullptr};
    Child c;
    if (posix_spawn(&c.pid, PLUGBOARD_BINARY, &actions, nullptr, const_cast<char**>(argv),
                    environ) != 0) {
        c.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    c.out = fds[0];
    return c;
}

// Waits for the child's first line of output; false when it ends or stays silent for 60 s.
bool FirstLine(const Child& c) {
    char ch = 0;
    while (true) {
        pollfd p{c.out, POLLIN, 0};
        if (::poll(&p, 1, 60'000) <= 0) return false;
        if (::read(c.out, &ch, 1) != 1) return false;
        if (ch == '\n') return true;
    }
}

// The exit status of a run to its end.
int Finish(Child& c) {
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    ::close(c.out);
    return status;
}

// Past the splash, the settings panel open, a line of output; then `toggles` rounds of
// switching the sound and pausing (each pause saves), then the end (which saves too).
std::string Script(int toggles) {
    std::string s = "wait 2500\nclick Settings\ndump\n";
    for (int i = 0; i < toggles; ++i)
        s += "click SoundSwitch\npause\nresume\n";
    return s + "quit\n";
}

class KilledWhileSavingTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("plugboard-kills-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs `toggles` rounds to the end in `data`, from `start`; the file it leaves.
    std::string RunWhole(const fs::path& data, const std::string& start, int toggles) {
        fs::create_directories(data);
        WriteFile(data / "prefs.json", start);
        const fs::path script = data / "script.txt";
        WriteFile(script, Script(toggles));
        Child c = Spawn(script, data);
        EXPECT_GT(c.pid, 0);
        EXPECT_TRUE(FirstLine(c));
        const int status = Finish(c);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        return Read(data / "prefs.json");
    }

    fs::path dir;
};

TEST_F(KilledWhileSavingTest, TheFileIsAlwaysTheOldOrTheNewOneWhole) {
    // Old: a player past the guided game with the sound on; New: the same with the sound off.
    const std::string seed =
        R"({"strings":{"FIRSTGAMEONE_com.Quarnvelle.MORVELTASKIN":"false"},"floats":{}})";
    const std::string old = RunWhole(dir / "old", seed, 2);
    const std::string fresh = RunWhole(dir / "new", old, 1);
    ASSERT_NE(old, fresh) << "the two saved states must differ for the check to mean anything";
    ASSERT_EQ(RunWhole(dir / "again", old, 2), old) << "the saves are not reproducible";
    for (const std::string* text : {&old, &fresh}) {
        const engine::PreferenceFileContents read = engine::ReadPreferenceText(*text);
        ASSERT_TRUE(read.rootIsObject && read.problems.empty() && !read.strings.empty()) << *text;
    }

    int rounds = 200;
    if (const char* env = std::getenv("PLUGBOARD_KILL_ROUNDS")) rounds = std::atoi(env);
    // Four children at a time, each in its own data folder: the kills stay within a minute.
    constexpr int kWorkers = 4;
    std::mutex lock;
    std::vector<std::string> faults;
    int killedMidWrite = 0;  // kills that left the temporary file of a save behind
    int killed = 0;
    auto worker = [&](int w) {
        std::mt19937 random(static_cast<unsigned>(1000 + w));
        // Past the first line each round switches and saves about every 15 ms; the kill lands
        // anywhere in the first few rounds.
        std::uniform_int_distribution<int> delayUs(0, 40'000);
        const fs::path data = dir / ("worker" + std::to_string(w));
        fs::create_directories(data);
        const fs::path script = data / "script.txt";
        WriteFile(script, Script(2000));
        for (int round = w; round < rounds; round += kWorkers) {
            // The old file is put back as a save would have left it. The last kill's temporary
            // file goes, so that one left now shows this kill landed inside a save.
            WriteFile(data / "prefs.json", old);
            fs::remove(data / "prefs.json.tmp");
            Child c = Spawn(script, data);
            if (c.pid <= 0 || !FirstLine(c)) {
                std::lock_guard<std::mutex> g(lock);
                faults.push_back("round " + std::to_string(round) + ": the game did not start");
                if (c.pid > 0) ::kill(c.pid, SIGKILL);
                if (c.pid > 0) Finish(c);
                continue;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
            ::kill(c.pid, SIGKILL);
            const int status = Finish(c);
            const std::string left = Read(data / "prefs.json");
            std::lock_guard<std::mutex> g(lock);
            if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) ++killed;
            if (fs::exists(data / "prefs.json.tmp")) ++killedMidWrite;
            if (left != old && left != fresh) {
                const bool reads = engine::ReadPreferenceText(left).problems.empty();
                faults.push_back("round " + std::to_string(round) + ": the file is " +
                                 (reads ? "neither the old nor the new one: " : "torn: ") + left);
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
    EXPECT_EQ(killed, rounds) << "every round must end in the kill, not in the script's end";
    std::printf("%d kills, %d inside a save (the temporary file left behind)\n", killed,
                killedMidWrite);
}

}  // namespace
