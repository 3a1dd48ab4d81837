// The runner's script language: the line grammar, its errors, and what the actions do.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/runner/ScriptRunner.h"
#include "engine/core/Log.h"
#include "engine/platform/InputState.h"
#include "game/flow/GameManager.h"
#include "game/puzzle/BoardManager.h"
#include "game/save/GameDataManager.h"
#include "scene/AssetFiles.h"
#include "tests/app/RunnerFixture.h"
#include "tests/support/FixtureAssets.h"

namespace {

using runner::Action;
using runner::ActionKind;
using runner::ParseLine;
using runner::ScriptError;

// The expected actions list their parts in the order kind, count, point, text and seed, with
// unused parts left at zero or empty.
TEST(ScriptParseTest, ReadsEveryActionAndSkipsBlankAndCommentLines) {
    struct Case {
        const char* line;
        // Stays empty for a line that holds no action, which is a valid result and not an error.
        std::optional<Action> want;
    };
    // The less obvious rows: a carriage return at the end is dropped, a scroll distance goes into
    // the point's y, and names keep their inner blanks but lose trailing ones. A seed may be
    // hexadecimal, so 0x1F is 31, and may go up to 4294967295, the largest 32-bit value. 2028 is a
    // leap year, so its 29 February is accepted.
    const Case cases[] = {
        {"frames 3", Action{ActionKind::Frames, 3, {}, {}, {}}},
        {"  wait 0\r", Action{ActionKind::Wait, 0, {}, {}, {}}},
        {"touch-down 10.5 20", Action{ActionKind::TouchDown, 0, {10.5f, 20}, {}, {}}},
        {"touch-move\t-4 2000", Action{ActionKind::TouchMove, 0, {-4, 2000}, {}, {}}},
        {"touch-up 0 0", Action{ActionKind::TouchUp, 0, {0, 0}, {}, {}}},
        {"mouse-down 1 2", Action{ActionKind::MouseDown, 0, {1, 2}, {}, {}}},
        {"mouse-move 3 4", Action{ActionKind::MouseMove, 0, {3, 4}, {}, {}}},
        {"mouse-up 5 6", Action{ActionKind::MouseUp, 0, {5, 6}, {}, {}}},
        {"pause", Action{ActionKind::Pause, 0, {}, {}, {}}},
        {"resume", Action{ActionKind::Resume, 0, {}, {}, {}}},
        {"start-level 2", Action{ActionKind::StartLevel, 2, {}, {}, {}}},
        {"start-endless 300", Action{ActionKind::StartEndless, 300, {}, {}, {}}},
        {"start-endless 3 0x1F", Action{ActionKind::StartEndless, 3, {}, {}, 31u}},
        {"start-endless 3 4294967295", Action{ActionKind::StartEndless, 3, {}, {}, 4294967295u}},
        {"start-daily 2028-02-29", Action{ActionKind::StartDaily, 0, {}, "2028-02-29", {}}},
        {"hint", Action{ActionKind::Hint, 0, {}, {}, {}}},
        {"dump  ", Action{ActionKind::Dump, 0, {}, {}, {}}},
        {"quit", Action{ActionKind::Quit, 0, {}, {}, {}}},
        {"back", Action{ActionKind::Back, 0, {}, {}, {}}},
        {"background", Action{ActionKind::Background, 0, {}, {}, {}}},
        {"foreground", Action{ActionKind::Foreground, 0, {}, {}, {}}},
        {"low-memory", Action{ActionKind::LowMemory, 0, {}, {}, {}}},
        {"device-reset", Action{ActionKind::DeviceReset, 0, {}, {}, {}}},
        {"click Sound Switch ", Action{ActionKind::Click, 0, {}, "Sound Switch", {}}},
        {"click-level 12", Action{ActionKind::ClickLevel, 12, {}, {}, {}}},
        {"scroll -250.5", Action{ActionKind::Scroll, 0, {0, -250.5f}, {}, {}}},
        {"screenshot shots/level 0.png ",
         Action{ActionKind::Screenshot, 0, {}, "shots/level 0.png", {}}},
        {"", std::nullopt},
        {" \t ", std::nullopt},
        {"# frames 3", std::nullopt},
        {"   #dump", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ParseLine(c.line, 1), c.want);
    }
}

TEST(ScriptParseTest, RejectsBadLinesNamingTheLineAndWhy) {
    struct Case {
        const char* line;
        const char* why;  // part of the reason
    };
    // Action names are case sensitive. A # opens a comment only at the start of a line: after
    // "frames 3" it and the two words behind it count as arguments, which makes 4. 4294967296 is
    // one past the largest 32-bit seed, "0x" has no digits, and 2027 has no 29 February.
    const Case cases[] = {
        {"jump 1 2", "unknown action \"jump\""},
        {"Dump", "unknown action \"Dump\""},
        {"frames", "takes one whole number >= 0, got 0"},
        {"frames 2 3", "got 2"},
        {"frames -1", "\"-1\" is not a whole number"},
        {"wait 1.5", "\"1.5\" is not a whole number"},
        {"start-level 99999999999", "is not a whole number"},
        {"touch-down 10", "takes two numbers X Y, got 1"},
        {"touch-up 10 y", "\"y\" is not a number"},
        {"mouse-down nan 3", "\"nan\" is not a number"},
        {"dump now", "takes no arguments, got 1"},
        {"low-memory 5", "takes no arguments, got 1"},
        {"screenshot", "takes a file name"},
        {"click", "takes a control's name"},
        {"scroll", "takes one number, got 0"},
        {"scroll up", "\"up\" is not a number"},
        {"frames 3 # trailing comment", "got 4"},
        {"start-endless", "takes a step and maybe a seed, got 0"},
        {"start-endless 0", "\"0\" is not a step from 1"},
        {"start-endless 2 3 4", "got 3"},
        {"start-endless 2 0x", "\"0x\" is not a 32-bit seed"},
        {"start-endless 2 4294967296", "is not a 32-bit seed"},
        {"start-daily 2027-02-29", "takes one date YYYY-MM-DD"},
        {"start-daily", "takes one date YYYY-MM-DD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            // Each line gets blanks and a carriage return added, as in a file with Windows line
            // ends, and a line number that cannot be mistaken for a default.
            ParseLine(std::string(c.line) + "  \r", 17);
            // Not a fatal failure, so one line wrongly accepted does not hide the results of the
            // rest.
            ADD_FAILURE() << "accepted";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line(), 17);
            EXPECT_EQ(e.text(), c.line);  // trailing blanks trimmed
            EXPECT_NE(e.why().find(c.why), std::string::npos) << e.why();
            EXPECT_NE(std::string(e.what()).find("line 17"), std::string::npos);
        }
    }
}

// The flip is height - y, so the top edge 0 becomes 1920 itself and not 1919. For a height of
// 1280, y 300 becomes 980, and flipping that gives 300 again.
TEST(ScreenPointTest, ScriptPixelsCountFromTheTopAndTheFlipIsItsOwnInverse) {
    EXPECT_EQ(runner::ScriptToGame({100, 0}, 1920), engine::Vector2(100, 1920));
    EXPECT_EQ(runner::ScriptToGame({100, 1920}, 1920), engine::Vector2(100, 0));
    EXPECT_EQ(runner::ScriptToGame({7, 300}, 1280), engine::Vector2(7, 980));
    EXPECT_EQ(runner::GameToScript(runner::ScriptToGame({7, 300}, 1280), 1280),
              engine::Vector2(7, 300));
}

using ScriptRunnerTest = testsupport::RunnerFixture;

// The screen is 1280 high here, so a flip with any other height would show: script y 300 has to
// reach the game as 980, and 1280 as 0.
TEST_F(ScriptRunnerTest, TouchesReachTheGameFlippedByTheSessionsScreenHeight) {
    runner::SessionOptions o = FixtureOptions();
    o.width = 720;
    o.height = 1280;
    Open(o);
    // The frame after the press is what makes it visible to the game. With just one, the touch is
    // still in its Began phase when it is checked.
    Play("touch-down 100 300\nframes 1\n");
    // The reference stays good for the second script as well, since Play runs on the same session
    // and does not open a new one.
    const engine::InputState& input = session->platform().Input();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).fingerId, 0);
    EXPECT_EQ(input.GetTouch(0).position, engine::Vector2(100, 980));
    EXPECT_EQ(input.GetTouch(0).phase, engine::TouchPhase::Began);
    Play("mouse-down 5 1280\nframes 1\n");
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.mousePosition(), engine::Vector3(5, 0, 0));
}

TEST_F(ScriptRunnerTest, AScreenshotIsAPngOfTheSessionsScreenOrAnErrorSayingWhy) {
    runner::SessionOptions o = FixtureOptions();
    o.width = 360;
    o.height = 640;
    Open(o);
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("plugboard-shot-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // The blank in the name shows that the action takes the rest of the line as its file name.
    const std::filesystem::path shot = dir / "level one.png";
    Play("start-level 0\nwait 700\nscreenshot " + shot.string() + "\n");
    std::ifstream png(shot, std::ios::binary);
    // A PNG opens with an 8 byte signature, then the first chunk's 4 byte length and 4 byte type,
    // then width and height of 4 bytes each, which makes 24.
    unsigned char head[24] = {};
    png.read(reinterpret_cast<char*>(head), sizeof head);
    // A missing file and one shorter than 24 bytes both leave the stream in a failed state, so
    // this check covers the two.
    ASSERT_TRUE(png.good()) << "no screenshot at " << shot;
    // The signature's first byte is not a letter; the text starts at the second.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(head) + 1, 3), "PNG");
    // Puts four bytes together with the highest first, as PNG stores them: 0, 0, 1, 104 gives 256
    // + 104 = 360.
    auto be32 = [&](int at) {
        return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
    };
    EXPECT_EQ(be32(16), 360);  // the IHDR chunk: width, height
    EXPECT_EQ(be32(20), 640);
    try {
        // The folder "missing" is never made, so the file cannot be opened for writing and the
        // action has to fail with a script error.
        Play("screenshot " + (dir / "missing" / "shot.png").string() + "\n");
        ADD_FAILURE() << "an unwritable screenshot was accepted";
    } catch (const ScriptError& e) {
        EXPECT_NE(e.why().find("cannot write the screenshot"), std::string::npos) << e.why();
    }
    std::filesystem::remove_all(dir);
}

TEST_F(ScriptRunnerTest, FramesAndWaitAdvanceByTheFixedStep) {
    runner::SessionOptions o = FixtureOptions();
    o.stepMs = 16;
    Open(o);
    Play("frames 3\nwait 100\n");  // 100 ms at 16 ms a frame: 7 frames (112 ms)
    EXPECT_EQ(session->scene().frameCount(), 10);
    // Ten frames of 16 ms each, 3 from the first action and 7 from the wait. The scene's time is a
    // sum of whole steps, so it passes the 100 ms asked for instead of stopping at it.
    EXPECT_EQ(session->scene().timeMicros(), 160'000);
    // A count of zero is accepted and runs no frame at all, so the total stays at 10.
    Play("wait 0\nframes 0\n");
    EXPECT_EQ(session->scene().frameCount(), 10);
}

TEST_F(ScriptRunnerTest, ABadLineStopsTheRunThereAndWhatCameBeforeStaysRun) {
    std::istringstream in("# opening\n\nframes 2\ndump\nfly away\ndump\n");
    std::ostringstream out;
    // The runner is used directly because Play keeps its output in a local stream, which would be
    // lost when the exception passes through it.
    runner::ScriptRunner script(*session, out, notes);
    try {
        script.Run(in);
        FAIL() << "the bad line was accepted";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line(), 5);  // blank and comment lines count
        EXPECT_EQ(e.text(), "fly away");
    }
    // The two frames before the bad line have run and are not undone: lines are carried out as
    // they are read, without checking the whole script first.
    EXPECT_EQ(session->scene().frameCount(), 2);
    const std::string printed = out.str();
    // One newline means one dump, the one before the bad line; the one after it was not reached.
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
}

TEST_F(ScriptRunnerTest, QuitEndsTheSessionAndNothingAfterItIsRead) {
    // The last line would raise a ScriptError if it were read, so Run returning normally shows
    // that reading stopped at quit.
    std::istringstream in("frames 1\nquit\nnot an action\n");
    std::ostringstream out;
    runner::ScriptRunner script(*session, out, notes);
    EXPECT_EQ(script.Run(in), runner::RunEnd::Quit);
    EXPECT_TRUE(session->ended());
    // The game's single instance goes with the session, so code that runs after a quit must not
    // count on it.
    EXPECT_EQ(GameManager::Instance(), nullptr);
    // Running another script on the ended session reports Quit again and does not act on it, so
    // the dump prints nothing.
    std::istringstream more("dump\n");
    EXPECT_EQ(script.Run(more), runner::RunEnd::Quit);
    EXPECT_EQ(out.str(), "");
}

// Until there are screens to go back through, back closes the game as quit does.
TEST_F(ScriptRunnerTest, BackEndsTheSessionWhileThereIsNoScreenToGoBackTo) {
    std::istringstream in("frames 1\nback\ndump\n");
    std::ostringstream out;
    runner::ScriptRunner script(*session, out, notes);
    // Reported as Quit, so a caller cannot tell from the result which of the two actions closed
    // the game.
    EXPECT_EQ(script.Run(in), runner::RunEnd::Quit);
    EXPECT_TRUE(session->ended());
    EXPECT_EQ(out.str(), "");
}

TEST_F(ScriptRunnerTest, TheEndOfAScriptLeavesTheSessionForTheNext) {
    Play("frames 1\n");
    EXPECT_FALSE(session->ended());
    Play("frames 1\n");
    // Each Play makes a new ScriptRunner, but the frame count belongs to the session's scene, so
    // the two single frames add up.
    EXPECT_EQ(session->scene().frameCount(), 2);
}

TEST_F(ScriptRunnerTest, StartLevelBuildsTheLevelAndRejectsOneThatCannotBeBuilt) {
    Play("start-level 1\nwait 1000\n");
    EXPECT_EQ(GameManager::Instance()->now_Level_Index, 1);
    // Checked with ASSERT before the level is read through on the next line, so a level that was
    // not built ends the test instead of being dereferenced.
    ASSERT_TRUE(BoardManager::Instance()->NowLevel.alive());
    EXPECT_EQ(BoardManager::Instance()->NowLevel->levelIndex, 1);
    try {
        Play("frames 1\nstart-level 3\n");  // the fixture set has three levels
        FAIL() << "accepted";
    } catch (const ScriptError& e) {
        // Line numbers start again at 1 with each script, whatever was played on the session
        // before.
        EXPECT_EQ(e.line(), 2);
        EXPECT_NE(e.why().find("level index 3 cannot be built"), std::string::npos) << e.why();
        // The range in the message comes from the number of slots in the level array, so its last
        // index is one less than the size. It is read from the array here to keep the test
        // independent of how many there are.
        const int slots = static_cast<int>(BoardManager::Instance()->levelPrefabArray.size());
        EXPECT_NE(e.why().find("of the indices 0 to " + std::to_string(slots - 1)),
                  std::string::npos)
            << e.why();
    }
    // A refused start changes nothing: level 1, started above, is still the current one.
    EXPECT_EQ(GameManager::Instance()->now_Level_Index, 1);
}

TEST_F(ScriptRunnerTest, StartLevelOverALevelInPlayReplacesIt) {
    const nlohmann::json before = PlayOneDump("start-level 0\nwait 700\ndump\n");
    // Puts piece 0 in its solution place, so the board really differs from a fresh one when the
    // level is started again. Without the move the comparison below would hold even if nothing had
    // been reset.
    Play(DragToSolution(before, 0));
    const nlohmann::json after = PlayOneDump("start-level 0\nwait 700\ndump\n");
    // No input block may be left over from the replaced level, or the new one could not be played.
    EXPECT_EQ(after["inputBlocks"], nlohmann::json::array());
    EXPECT_EQ(after["pieces"][0]["onBoard"], false);
    EXPECT_EQ(after["pieces"][0]["local"], before["pieces"][0]["local"]);
    EXPECT_EQ(after["grid"], before["grid"]);
}

// Levels started with no frame between: each replaced one is freed as the next starts, so the
// scene holds one level's objects however many came before, and the last one plays.
TEST_F(ScriptRunnerTest, LevelsStartedWithNoFrameBetweenLeaveOnlyTheLastOne) {
    Play("start-level 0\n");
    // The measure for one level, taken like the later count with no frame run since the start, so
    // both include the same kinds of objects.
    const std::size_t one = session->scene().objectCount();
    std::string script;
    // Goes through levels 0, 1 and 2 twenty times. The final start of level 0 makes the count
    // comparable with the first one.
    for (int i = 0; i < 60; ++i)
        script += "start-level " + std::to_string(i % 3) + "\n";
    Play(script + "start-level 0\n");
    // Allows a tenth more than one level, so a first count of 500 gives a limit of 550. Sixty
    // levels that were not freed would go far beyond it.
    EXPECT_LE(session->scene().objectCount(), one + one / 10);
    // Only now do frames run. They must get past the opening sequence with no input block left,
    // which shows that the quick replacements did not leave it stuck.
    const nlohmann::json dump = PlayOneDump("wait 700\ndump\n");
    EXPECT_EQ(GameManager::Instance()->now_Level_Index, 0);
    EXPECT_EQ(dump["inputBlocks"], nlohmann::json::array());
    EXPECT_FALSE(dump["pieces"].empty());
}

TEST_F(ScriptRunnerTest, ARefusedHintIsNotedAndTheRunGoesOn) {
    Play("start-level 0\nframes 1\nhint\nframes 1\n");  // the opening sequence is running
    EXPECT_NE(notes.str().find("line 3: hint refused"), std::string::npos) << notes.str();
    // One frame before the hint and one after it: the refusal goes to the notes and, unlike a bad
    // line, does not stop the script.
    EXPECT_EQ(session->scene().frameCount(), 2);
}

TEST_F(ScriptRunnerTest, PauseReachesTheGameAsTheApplicationPausing) {
    engine::PreferenceStore& prefs = session->platform().Preferences();
    Play("frames 1\n");
    // The value has to be empty first, or finding something after the pause would prove nothing.
    ASSERT_EQ(prefs.GetString(GameDataManager::LEVELDATA), "");
    Play("pause\n");  // the saved data is written when the application pauses
    EXPECT_NE(prefs.GetString(GameDataManager::LEVELDATA), "");
}

TEST_F(ScriptRunnerTest, OneSessionAtATime) {
    // The fixture's own session is open already, so the good options fail only because a second
    // one is not allowed.
    EXPECT_THROW(runner::GameSession{FixtureOptions()}, std::logic_error);
    runner::SessionOptions bad = FixtureOptions();
    bad.assetsDir = "/nonexistent/assets";
    // The open session has to end first; otherwise the next attempt would be refused for being the
    // second, and the missing assets would never be reached.
    session.reset();
    EXPECT_THROW(runner::GameSession{bad}, scene::AssetError);
    testsupport::FixtureAssets broken("runner-badtable");
    broken.RepeatFirstLevel(1);
    // The folder is there and the table is valid JSON, but its single row does not make a usable
    // level. This fails later than a missing folder and with another exception type.
    broken.Write("tables/level_config.json", R"({"keys":["id","block_type"],"rows":[[1,"1|"]]})");
    bad.assetsDir = broken.dir();
    // Silences the log lines that the expected failure writes. The previous sink is kept and put
    // back right after, because the sink is shared by the whole process and later tests need it.
    engine::LogSink old = engine::SetLogSink([](engine::LogSeverity, std::string_view) {});
    EXPECT_THROW(runner::GameSession{bad}, runner::StartUpError);
    engine::SetLogSink(std::move(old));
    // A session that failed to start leaves room for the next.
    EXPECT_NO_THROW(Open(FixtureOptions()));
    // Frame 0 shows that this is a fresh session and that the failed ones left nothing running
    // behind it.
    EXPECT_EQ(PlayOneDump("dump\n")["frame"], 0);
}

}  // namespace
