// The JSON-file preference store: persistence, batches, salvaging damaged files, write errors.
#include "engine/platform/desktop/JsonFilePreferenceStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Checks the preference store through the files it leaves and the messages it logs. A typical test
// puts bytes or an obstacle in a folder of its own, builds a store over it, changes values, and
// then builds a second store over the same folder to see what really reached the disk. The fixture
// catches log messages for the length of a test, and tests clear them between steps so that an
// empty log means the latest step was silent. The last test is separate: it checks how the default
// data folder follows the environment.
std::string ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces any earlier content and closes the file before returning, so a store built on the next
// line sees all the bytes.
void WriteBytes(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Directory order is unspecified, so the names are sorted to compare with a fixed list.
std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// Must match the stamp the store puts in the names of moved-aside copies, local time included, or
// the test that occupies those names would occupy the wrong ones. Eight digits, a dash and six
// digits make 15 characters, well within the buffer.
std::string StampAt(std::time_t t) {
    std::tm local{};
    localtime_r(&t, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &local);
    return buf;
}

// Owns its text, because the sink is handed only a view that may not outlive the call.
struct LogLine {
    LogSeverity severity;
    std::string text;
};

// Gives each test a folder path of its own and collects what is logged. The folder is not created
// here: the store creates it when needed, and a test that writes files first must create it
// itself.
class JsonFilePreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        static std::atomic<int> counter{0};
        folder = fs::temp_directory_path() / ("plugboard-prefs-" + std::to_string(::getpid()) +
                                              "-" + std::to_string(counter++));
        // Process ids come round again, so a run that was cut off may have left a folder of this
        // name.
        fs::remove_all(folder);
        oldSink = SetLogSink([this](LogSeverity s, std::string_view t) {
            logs.push_back({s, std::string(t)});
        });
    }
    void TearDown() override {
        // The sink holds a pointer to this fixture, so the old one goes back before the fixture is
        // destroyed; a later message would otherwise write into a dead object.
        SetLogSink(std::move(oldSink));
        fs::remove_all(folder);
    }
    std::vector<LogLine> LogsOf(LogSeverity s) const {
        std::vector<LogLine> out;
        for (const auto& l : logs) {
            if (l.severity == s) out.push_back(l);
        }
        return out;
    }
    fs::path PrefsFile() const { return folder / "prefs.json"; }
    // The moved-aside copies present in the folder.
    std::vector<fs::path> AsideFiles() const {
        std::vector<fs::path> out;
        // Throws if the folder does not exist, and yields files in no fixed order, so callers
        // check the count before they use an index.
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().filename().string().starts_with("prefs.json.corrupt-")) {
                out.push_back(e.path());
            }
        }
        return out;
    }

    fs::path folder;
    std::vector<LogLine> logs;
    LogSink oldSink;
};

TEST_F(JsonFilePreferenceStoreTest, ValuesSurviveIntoANewInstanceAndNoTempFileIsLeft) {
    const fs::path nested = folder / "data" / "plugboard";  // created on demand
    {
        JsonFilePreferenceStore store(nested);
        store.SetString("name", "plugs \"and\" sockets\n");
        store.SetString("empty", "");
        store.SetFloat("volume", 0.1f);
        store.SetFloat("moved", 2.5f);
        store.SetString("moved", "now text");  // switching kind replaces the float
        store.SetString("gone", "x");
        store.DeleteKey("gone");
        // Looked at while the store is still alive: the changes are written as they are made, not
        // saved up for the destructor.
        EXPECT_EQ(Listing(nested), std::vector<std::string>{"prefs.json"});
    }
    JsonFilePreferenceStore again(nested);
    EXPECT_EQ(again.GetString("name"), "plugs \"and\" sockets\n");
    EXPECT_TRUE(again.HasKey("empty"));
    // An empty string is a stored value; the fallback is only for a key with no text.
    EXPECT_EQ(again.GetString("empty", "fallback"), "");
    EXPECT_EQ(again.GetFloat("volume"), 0.1f);  // exact, not merely close
    EXPECT_EQ(again.GetString("moved"), "now text");
    // The key now holds text, so asking for a float gives the fallback and not the earlier 2.5.
    EXPECT_EQ(again.GetFloat("moved", -1.0f), -1.0f);
    EXPECT_FALSE(again.HasKey("gone"));
    EXPECT_EQ(again.GetString("gone", "fallback"), "fallback");
    EXPECT_TRUE(logs.empty());
}

// `depth` nested arrays, as a hand-edited or hostile file might hold.
std::string Nested(int depth) {
    // Nested(2) gives "[[]]". The tests use 100,000 levels, far past the limit of 64 named in the
    // warning, deep enough to trouble a reader that recurses once per level.
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST_F(JsonFilePreferenceStoreTest, UnusableFileIsMovedAsideIntactAndTheStoreStartsOver) {
    // A valid store file, only too big to be read.
    const std::string oversized =
        "{\"strings\":{\"k\":\"" + std::string(kMaxPreferenceFileBytes, 'x') + "\"},\"floats\":{}}";
    // None of these yields a single value to keep, whether the bytes are no JSON, JSON of the
    // wrong shape, or too large or deep to read.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not JSON", "k=v"},
        {"zero bytes", ""},
        {"not an object", "[\"strings\",\"floats\"]"},
        {"bare value", "5"},
        {"deep nesting before any value", "{\"strings\":" + Nested(100'000) + "}"},
        {"larger than the cap", oversized},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        fs::remove_all(folder);
        fs::create_directories(folder);
        logs.clear();
        WriteBytes(PrefsFile(), bytes);

        JsonFilePreferenceStore store(folder);
        EXPECT_FALSE(store.HasKey("k"));
        EXPECT_FALSE(fs::exists(PrefsFile()));

        auto aside = AsideFiles();
        // Stops the test if there is no copy, since aside[0] is used below.
        ASSERT_EQ(aside.size(), 1u);
        // The name ends right after the stamp; a further suffix appears only when that name is
        // taken.
        EXPECT_TRUE(std::regex_match(aside[0].filename().string(),
                                     std::regex(R"(prefs\.json\.corrupt-\d{8}-\d{6})")));
        // Compared as a plain truth value, since EXPECT_EQ would print both texts on failure and
        // some cases are very large.
        EXPECT_TRUE(ReadBytes(aside[0]) == bytes);

        auto warnings = LogsOf(LogSeverity::Warning);
        // One warning has to name both the file and its copy, so that a player's data can be found
        // again from the log alone.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].text.find(PrefsFile().string()), std::string::npos);
        EXPECT_NE(warnings[0].text.find(aside[0].string()), std::string::npos);
        EXPECT_TRUE(LogsOf(LogSeverity::Error).empty());

        store.SetString("k", "fresh");
        auto doc = nlohmann::json::parse(ReadBytes(PrefsFile()));
        EXPECT_EQ(doc["strings"]["k"], "fresh");
        EXPECT_TRUE(ReadBytes(aside[0]) == bytes);  // the copy is never touched again
        logs.clear();
        JsonFilePreferenceStore reread(folder);
        EXPECT_EQ(reread.GetString("k"), "fresh");
        EXPECT_TRUE(logs.empty());
    }
}

TEST_F(JsonFilePreferenceStoreTest, DamagedValuesCostOnlyTheirOwnKeys) {
    struct Case {
        const char* label;
        std::string bytes;
        std::map<std::string, std::string> strings;  // what is kept
        std::map<std::string, float> floats;
        std::string named;  // what the warning must say is wrong
    };
    // Where the damage sits decides what is lost. A bad value or section costs only itself: 1e300
    // is beyond a float's largest value, about 3.4e38, so "k" goes and "f" stays. Nesting too deep
    // or a cut ends the reading there, so only values completed before it are kept: "a" survives,
    // while the later "f", or the unfinished "b", does not.
    const std::vector<Case> cases = {
        {"text that is not a string",
         "{\"strings\":{\"a\":\"1\",\"k\":5,\"b\":\"2\"},\"floats\":{\"f\":1.5}}",
         {{"a", "1"}, {"b", "2"}},
         {{"f", 1.5f}},
         "\"k\""},
        {"text that is a structure",
         "{\"strings\":{\"k\":{\"x\":[1]},\"a\":\"1\"}}",
         {{"a", "1"}},
         {},
         "\"k\""},
        {"float that is not a number",
         "{\"strings\":{\"a\":\"1\"},\"floats\":{\"k\":\"1.5\"}}",
         {{"a", "1"}},
         {},
         "\"k\""},
        {"float beyond float range",
         "{\"floats\":{\"k\":1e300,\"f\":-2}}",
         {},
         {{"f", -2.0f}},
         "\"k\""},
        {"section of the wrong kind",
         "{\"strings\":[\"a\"],\"floats\":{\"f\":2}}",
         {},
         {{"f", 2.0f}},
         "\"strings\" is not an object"},
        {"deep nesting after some values",
         "{\"strings\":{\"a\":\"1\",\"k\":" + Nested(100'000) + "},\"floats\":{\"f\":2}}",
         {{"a", "1"}},
         {},
         "nested deeper than 64"},
        {"cut short", "{\"strings\":{\"a\":\"1\",\"b\":\"2", {{"a", "1"}}, {}, "not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(folder);
        fs::create_directories(folder);
        logs.clear();
        WriteBytes(PrefsFile(), c.bytes);

        JsonFilePreferenceStore store(folder);
        EXPECT_FALSE(store.HasKey("k"));
        for (const auto& [key, value] : c.strings)
            EXPECT_EQ(store.GetString(key), value) << key;
        for (const auto& [key, value] : c.floats)
            EXPECT_EQ(store.GetFloat(key), value) << key;

        auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(ReadBytes(aside[0]) == c.bytes);
        auto warnings = LogsOf(LogSeverity::Warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].text.find(PrefsFile().string()), std::string::npos);
        EXPECT_NE(warnings[0].text.find(aside[0].string()), std::string::npos);
        EXPECT_NE(warnings[0].text.find(c.named), std::string::npos) << warnings[0].text;

        // What was kept is the file again, so the next start reads it without a word.
        logs.clear();
        JsonFilePreferenceStore reread(folder);
        for (const auto& [key, value] : c.strings)
            EXPECT_EQ(reread.GetString(key), value) << key;
        for (const auto& [key, value] : c.floats)
            EXPECT_EQ(reread.GetFloat(key), value) << key;
        EXPECT_TRUE(logs.empty());
        // Still the one copy from the first start: the rewritten file was not found damaged again.
        EXPECT_EQ(AsideFiles().size(), 1u);
    }
}

TEST_F(JsonFilePreferenceStoreTest, EarlierDamagedCopiesAreNotOverwritten) {
    fs::create_directories(folder);
    // Occupy the names for this second and the next, in case the clock ticks meanwhile.
    const std::time_t now = std::time(nullptr);
    std::vector<fs::path> taken;
    // Both names hold different text, so an overwritten copy would show, and so would two copies
    // that changed places.
    for (std::time_t t : {now, now + 1}) {
        taken.push_back(folder / ("prefs.json.corrupt-" + StampAt(t)));
        WriteBytes(taken.back(), "earlier " + std::to_string(t));
    }
    WriteBytes(PrefsFile(), "garbage");

    JsonFilePreferenceStore store(folder);

    EXPECT_EQ(ReadBytes(taken[0]), "earlier " + std::to_string(now));
    EXPECT_EQ(ReadBytes(taken[1]), "earlier " + std::to_string(now + 1));
    auto aside = AsideFiles();
    // The two earlier copies and the new one.
    ASSERT_EQ(aside.size(), 3u);
    bool found = false;
    for (const auto& p : aside) {
        if (ReadBytes(p) == "garbage") {
            found = true;
            // The plain name for this second is taken, so the store adds a counter to it. The new
            // copy is found by its content because the listing has no fixed order.
            EXPECT_TRUE(p.filename().string().ends_with("-1")) << p;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(JsonFilePreferenceStoreTest, StaleTemporaryFileOrFolderIsReplaced) {
    const fs::path temp = folder / "prefs.json.tmp";
    const fs::path outside = folder / "outside.txt";
    // Each entry leaves something different at the temporary file's path. They run inside the
    // loop, after the folder is emptied, and refer to the paths above by reference.
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"folder with a file in it",
         [&] {
             fs::create_directories(temp / "inner");
             WriteBytes(temp / "inner" / "x", "x");
         }},
        {"half-written file", [&] { WriteBytes(temp, "{\"strings\":{\"k\":\"ha"); }},
        {"symlink", [&] { fs::create_symlink(outside, temp); }},
    };
    for (const auto& [label, makeStale] : cases) {
        SCOPED_TRACE(label);
        fs::remove_all(folder);
        fs::create_directories(folder);
        // Written before the link is made, so that saving through the link would change this text
        // and be noticed.
        WriteBytes(outside, "not ours");
        logs.clear();
        makeStale();

        JsonFilePreferenceStore store(folder);
        store.SetString("k", "v");
        // A second save shows that the first left the temporary path free for use.
        store.SetString("k2", "v2");
        EXPECT_TRUE(logs.empty());
        // Asks about the path itself. A plain exists(temp) follows a link, and so reports on its
        // target instead.
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp)));
        EXPECT_EQ(ReadBytes(outside), "not ours");  // a link is replaced, not written through
        JsonFilePreferenceStore reread(folder);
        EXPECT_EQ(reread.GetString("k"), "v");
        EXPECT_EQ(reread.GetString("k2"), "v2");
    }
}

TEST_F(JsonFilePreferenceStoreTest, FailedWriteLogsAnErrorAndKeepsTheValueInMemory) {
    JsonFilePreferenceStore store(folder);
    // The folder turned into a file: nothing can be created in it.
    fs::remove_all(folder);
    WriteBytes(folder, "blocked");

    EXPECT_NO_THROW(store.SetString("k", "v"));
    // The failed save neither throws nor takes the value back, so the game can go on with it.
    EXPECT_EQ(store.GetString("k"), "v");
    auto errors = LogsOf(LogSeverity::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find(PrefsFile().string()), std::string::npos);

    // Once writing works again, nothing set in the meantime is lost.
    fs::remove(folder);
    fs::create_directories(folder);
    // Only "f" is set here, yet "k" must reach the disk as well: a save writes all the values
    // held, not just the latest change.
    store.SetFloat("f", 3.0f);
    JsonFilePreferenceStore reread(folder);
    EXPECT_EQ(reread.GetString("k"), "v");
    EXPECT_EQ(reread.GetFloat("f"), 3.0f);
}

TEST_F(JsonFilePreferenceStoreTest, SaveBeyondTheCapIsRefusedAndTheFileOnDiskKept) {
    JsonFilePreferenceStore store(folder);
    store.SetString("k", "v");
    const std::string before = ReadBytes(PrefsFile());

    // With the JSON around it this value makes the file larger than the cap. Had it been written,
    // the next start would have moved the whole file aside and lost "k" too.
    store.SetString("big", std::string(kMaxPreferenceFileBytes, 'x'));
    EXPECT_TRUE(ReadBytes(PrefsFile()) == before);
    auto errors = LogsOf(LogSeverity::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find(PrefsFile().string()), std::string::npos);

    // Removing the large value brings the contents back under the cap, so saving works again.
    store.DeleteKey("big");
    store.SetString("k", "w");
    JsonFilePreferenceStore reread(folder);
    EXPECT_EQ(reread.GetString("k"), "w");
    EXPECT_TRUE(AsideFiles().empty());
}

// Tells a replaced file from one rewritten in place: renaming a new file over the old gives the
// path another inode, while writing into the old one keeps it. If stat fails the test is marked
// failed and the result is 0.
ino_t InodeOf(const fs::path& p) {
    struct stat info {};
    EXPECT_EQ(::stat(p.c_str(), &info), 0) << p;
    return info.st_ino;
}

TEST_F(JsonFilePreferenceStoreTest, ABatchReplacesTheFileOnceWhenTheOutermostEnds) {
    JsonFilePreferenceStore store(folder);
    store.SetString("a", "0");
    const std::string before = ReadBytes(PrefsFile());
    const ino_t first = InodeOf(PrefsFile());

    {
        PreferenceBatch outer(store);
        store.SetString("a", "1");
        store.SetFloat("b", 2.0f);
        {
            PreferenceBatch inner(store);
            store.DeleteKey("a");
            store.SetString("c", "3");
        }
        // Until the outermost batch ends, a kill finds the old file, whole.
        EXPECT_TRUE(ReadBytes(PrefsFile()) == before);
        EXPECT_EQ(InodeOf(PrefsFile()), first);
        // Changes in a batch can be read at once; only the writing waits.
        EXPECT_EQ(store.GetString("c"), "3");
    }
    const ino_t second = InodeOf(PrefsFile());
    // The new file exists beside the old one until it takes its place, so the two cannot share an
    // inode number.
    EXPECT_NE(second, first);
    JsonFilePreferenceStore reread(folder);
    EXPECT_FALSE(reread.HasKey("a"));
    EXPECT_EQ(reread.GetFloat("b"), 2.0f);
    EXPECT_EQ(reread.GetString("c"), "3");

    {
        PreferenceBatch idle(store);  // nothing changed: nothing written
    }
    EXPECT_EQ(InodeOf(PrefsFile()), second);
    EXPECT_TRUE(logs.empty());
}

// Sets or, given no value, unsets an environment variable, and puts the earlier state back at the
// end of the scope. It keeps the name as a pointer, so the name must outlive it, as a literal
// does. Copying is barred because a second destructor would restore the variable again at some
// other time.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied before Apply, since changing the variable may invalidate the text getenv points
        // to. No value here means it was unset, and the destructor then unsets it again.
        if (const char* old = std::getenv(name)) old_ = old;
        Apply(value);
    }
    ~ScopedEnv() { Apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Apply(const std::optional<std::string>& v) {
        // An empty string still sets the variable; only a missing value removes it. The cases
        // below need both.
        if (v) {
            ::setenv(name_, v->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultDataFolderTest, FollowsXdgThenHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    };
    // XDG_DATA_HOME counts only as an absolute path: unset, empty or relative, it gives way to
    // HOME with .local/share added. With neither variable, the result is the bare name, relative
    // to the working folder.
    const std::vector<Case> cases = {
        {"/srv/data", "/home/p", "/srv/data/somegame"},
        {std::nullopt, "/home/p", "/home/p/.local/share/somegame"},
        {"", "/home/p", "/home/p/.local/share/somegame"},
        {"relative/data", "/home/p", "/home/p/.local/share/somegame"},
        {std::nullopt, std::nullopt, "somegame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.string());
        // Both variables are fixed for each case, even when unset, so the environment the tests
        // are run from cannot change the result.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(DefaultDataFolder("somegame"), c.expected);
    }
}

}  // namespace
