// ScriptRunner: the line grammar and what each action does to the game.
#include "app/runner/ScriptRunner.h"

#include <array>
#include <charconv>
#include <cmath>
#include <istream>
#include <ostream>
#include <vector>

#include "app/runner/DumpState.h"
#include "app/runner/ScreenControls.h"
#include "engine/platform/sdl/OffscreenRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "game/flow/GameManager.h"
#include "game/levelgen/Endless.h"
#include "game/puzzle/BoardManager.h"
#include "game/screens/ContextManager.h"

namespace runner {

namespace {

// The longest the splash may take before a level is started over it.
constexpr int kSplashLimitMs = 10'000;

// One row of the script language: the word a line starts with, the action it stands for and the
// shape of what follows it. ParseLine reads arguments by shape alone, so a new action with a known
// shape needs a row here and a case in Execute.
struct Grammar {
    std::string_view name;
    ActionKind kind;
    // The order counts: the values index kUsage in ParseLine, where None is 0 and Number is 4.
    // StepSeed and Date come after these and have no usage text there, since ParseLine handles
    // them before the lookup.
    enum Args { None, Count, Point, Path, Number, StepSeed, Date } args;
};

constexpr std::array kGrammar{
    Grammar{"frames", ActionKind::Frames, Grammar::Count},
    Grammar{"wait", ActionKind::Wait, Grammar::Count},
    Grammar{"touch-down", ActionKind::TouchDown, Grammar::Point},
    Grammar{"touch-move", ActionKind::TouchMove, Grammar::Point},
    Grammar{"touch-up", ActionKind::TouchUp, Grammar::Point},
    Grammar{"mouse-down", ActionKind::MouseDown, Grammar::Point},
    Grammar{"mouse-move", ActionKind::MouseMove, Grammar::Point},
    Grammar{"mouse-up", ActionKind::MouseUp, Grammar::Point},
    Grammar{"pause", ActionKind::Pause, Grammar::None},
    Grammar{"resume", ActionKind::Resume, Grammar::None},
    Grammar{"start-level", ActionKind::StartLevel, Grammar::Count},
    Grammar{"start-endless", ActionKind::StartEndless, Grammar::StepSeed},
    Grammar{"start-daily", ActionKind::StartDaily, Grammar::Date},
    Grammar{"hint", ActionKind::Hint, Grammar::None},
    Grammar{"dump", ActionKind::Dump, Grammar::None},
    Grammar{"screenshot", ActionKind::Screenshot, Grammar::Path},
    Grammar{"click", ActionKind::Click, Grammar::Path},
    Grammar{"click-level", ActionKind::ClickLevel, Grammar::Count},
    Grammar{"scroll", ActionKind::Scroll, Grammar::Number},
    Grammar{"back", ActionKind::Back, Grammar::None},
    Grammar{"ad-finish", ActionKind::AdFinish, Grammar::None},
    Grammar{"ad-close", ActionKind::AdClose, Grammar::None},
    Grammar{"background", ActionKind::Background, Grammar::None},
    Grammar{"foreground", ActionKind::Foreground, Grammar::None},
    Grammar{"low-memory", ActionKind::LowMemory, Grammar::None},
    Grammar{"device-reset", ActionKind::DeviceReset, Grammar::None},
    Grammar{"quit", ActionKind::Quit, Grammar::None},
};

// '\r' counts as blank because std::getline strips only '\n', so a script with CRLF line ends
// reads the same as one without.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The words are views into `line`, not copies: they hold only as long as its characters do, and
// ParseLine uses their addresses to find their place in the line.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i]))
            ++i;
        std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i]))
            ++i;
        // After trailing blanks the inner loops stop with i equal to start, and the test keeps an
        // empty word out. Callers may therefore take front() of any word.
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The whole word must be a number from 0 to the largest int. "12ms" stops short of the word's end,
// "-1" parses but is negative, and a number too large sets ec; all three give nullopt.
std::optional<int> ReadCount(std::string_view w) {
    int v = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || end != w.data() + w.size() || v < 0) return std::nullopt;
    return v;
}

// Signs and fractions pass, as in "-40.5". from_chars also accepts "inf" and "nan" as numbers, so
// isfinite is what keeps them out of the input positions.
std::optional<float> ReadCoordinate(std::string_view w) {
    float v = 0;
    auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
    if (ec != std::errc() || end != w.data() + w.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::string Quoted(std::string_view w) {
    return "\"" + std::string(w) + "\"";
}

}  // namespace

ScriptError::ScriptError(int line, std::string text, const std::string& why)
    : std::runtime_error("line " + std::to_string(line) + ": " + why + ": " + text),
      line_(line),
      text_(std::move(text)),
      why_(why) {}

// Finds the row for the first word, then reads the rest by its shape. Path, StepSeed and Date
// check their own arguments and return early; None, Count, Number and Point share one check of how
// many were given. Fields the action does not use keep their defaults.
std::optional<Action> ParseLine(std::string_view line, int lineNumber) {
    const std::vector<std::string_view> words = Words(line);
    // The empty test must come first, as there is no words[0] on a blank line. A '#' starts a
    // comment only as the line's first character after blanks: "dump # x" is refused as dump with
    // two arguments.
    if (words.empty() || words[0].front() == '#') return std::nullopt;
    // Builds the error and leaves the throw to the caller. Trailing blanks go from the quoted
    // line, so a '\r' does not end up in the message.
    auto fail = [&](const std::string& why) {
        std::string text(line);
        while (!text.empty() && IsBlank(text.back()))
            text.pop_back();
        return ScriptError(lineNumber, text, why);
    };
    const Grammar* g = nullptr;
    for (const Grammar& candidate : kGrammar) {
        // Whole names are compared, so "click" does not match "click-level". The names in the
        // table differ, so going on after a match changes nothing.
        if (candidate.name == words[0]) g = &candidate;
    }
    if (g == nullptr) throw fail("unknown action " + Quoted(words[0]));

    Action a;
    a.kind = g->kind;
    const std::size_t given = words.size() - 1;
    if (g->args == Grammar::Path) {
        // The rest of the line, so a file or control name may hold blanks.
        if (given == 0)
            throw fail(std::string(words[0]) + (a.kind == ActionKind::Click
                                                    ? " takes a control's name"
                                                    : " takes a file name"));
        // words[1] points into `line`, so the difference of the two addresses is its offset. In
        // "click  Level 3 " it is 7, and the path becomes "Level 3": blanks inside are kept, those
        // at the end dropped.
        const std::size_t start = static_cast<std::size_t>(words[1].data() - line.data());
        std::string_view rest = line.substr(start);
        while (!rest.empty() && IsBlank(rest.back()))
            rest.remove_suffix(1);
        a.path = std::string(rest);
        return a;
    }
    if (g->args == Grammar::StepSeed) {
        // STEP [SEED]: a step from 1, and a 32-bit seed in decimal or 0x hexadecimal.
        if (given < 1 || given > 2)
            throw fail("start-endless takes a step and maybe a seed, got " + std::to_string(given));
        std::optional<int> step = ReadCount(words[1]);
        // ReadCount lets 0 through, so the lower bound of 1 is checked here.
        if (!step || *step < 1) throw fail(Quoted(words[1]) + " is not a step from 1");
        a.count = *step;
        if (given == 2) {
            std::string_view w = words[2];
            int base = 10;
            // from_chars does not take a 0x prefix even in base 16, so it is cut off first: "0x1F"
            // is read as "1F" and gives 31. A bare "0x" stays decimal, stops at the x and is
            // refused.
            if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
                w.remove_prefix(2);
                base = 16;
            }
            // The unsigned 32-bit type sets the range: 4294967296 overflows and a minus sign is
            // not accepted, so both end in the error below.
            std::uint32_t seed = 0;
            auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), seed, base);
            if (ec != std::errc() || end != w.data() + w.size())
                throw fail(Quoted(words[2]) + " is not a 32-bit seed");
            // Without a second argument the seed stays empty, which is distinct from a given seed
            // of 0.
            a.seed = seed;
        }
        return a;
    }
    if (g->args == Grammar::Date) {
        // The count is tested first, so words[1] exists when it is parsed. The date is kept as
        // text, and Execute parses it again and uses the result unchecked: an action built by hand
        // must hold a valid date too.
        if (given != 1 || !generator::ParseDate(std::string(words[1])))
            throw fail("start-daily takes one date YYYY-MM-DD");
        a.path = std::string(words[1]);
        return a;
    }
    // Only Point is left for the last branch, since Path, StepSeed and Date have returned by now.
    const std::size_t wanted = g->args == Grammar::None                                  ? 0
                               : g->args == Grammar::Count || g->args == Grammar::Number ? 1
                                                                                         : 2;
    if (given != wanted) {
        // Indexed by Grammar::Args; the empty string fills Path's place so that Number finds its
        // own. "touch-down 5" gives "touch-down takes two numbers X Y, got 1".
        static constexpr const char* kUsage[] = {"no arguments", "one whole number >= 0",
                                                 "two numbers X Y", "", "one number"};
        throw fail(std::string(words[0]) + " takes " + kUsage[g->args] + ", got " +
                   std::to_string(given));
    }
    if (g->args == Grammar::Count) {
        std::optional<int> n = ReadCount(words[1]);
        if (!n) throw fail(Quoted(words[1]) + " is not a whole number >= 0");
        a.count = *n;
    } else if (g->args == Grammar::Number) {
        std::optional<float> v = ReadCoordinate(words[1]);
        if (!v) throw fail(Quoted(words[1]) + " is not a number");
        // The single number goes into y because scroll, the action of this shape, drags
        // vertically; Execute reads it from there.
        a.point = {0, *v};
    } else if (g->args == Grammar::Point) {
        std::optional<float> x = ReadCoordinate(words[1]);
        std::optional<float> y = ReadCoordinate(words[2]);
        if (!x) throw fail(Quoted(words[1]) + " is not a number");
        if (!y) throw fail(Quoted(words[2]) + " is not a number");
        a.point = {*x, *y};
    }
    return a;
}

ScriptRunner::ScriptRunner(GameSession& session, std::ostream& out, std::ostream& notes)
    : session_(session), out_(out), notes_(notes) {}

// Defined here because the header only declares OffscreenRenderer, and the unique_ptr needs the
// complete type to delete it.
ScriptRunner::~ScriptRunner() = default;

// Draws the scene as it stands, without running a frame, so input sent just before does not show
// until frames have run. A failure to make the renderer or write the file becomes a ScriptError
// for the script's line.
void ScriptRunner::Screenshot(const std::string& path, int lineNumber, const std::string& text) {
    const int w = session_.platform().ScreenWidth(), h = session_.platform().ScreenHeight();
    // The renderer is kept from one screenshot to the next and replaced when the screen's size has
    // changed. If making the new one throws, the old one stays, and the next screenshot tries
    // again because the sizes still differ.
    if (!shots_ || shots_->width() != w || shots_->height() != h) {
        try {
            shots_ =
                std::make_unique<engine::OffscreenRenderer>(w, h, session_.options().assetsDir);
        } catch (const std::runtime_error& e) {
            throw ScriptError(lineNumber, text, e.what());
        }
    }
    engine::DrawList list;
    list.width = w;
    list.height = h;
    // With no main camera the list keeps just its size, and the picture is still drawn and saved.
    if (const engine::Camera* cam = engine::Camera::main())
        engine::BuildDrawList(session_.scene(), *cam, w, h, list);
    shots_->Draw(list);
    std::string why;
    if (!shots_->SavePng(path, &why))
        throw ScriptError(lineNumber, text, "cannot write the screenshot: " + why);
}

// Each line is parsed only when its turn comes, so a malformed line further down is not noticed
// until the lines above it have played. Numbering starts again at 1 for each script.
RunEnd ScriptRunner::Run(std::istream& script) {
    if (session_.ended()) return RunEnd::Quit;
    std::string text;
    int lineNumber = 0;
    while (std::getline(script, text)) {
        // Set before the line is parsed or played, so line() names the right one whichever of the
        // two throws.
        line_ = ++lineNumber;
        while (!text.empty() && IsBlank(text.back()))
            text.pop_back();
        std::optional<Action> action = ParseLine(text, lineNumber);
        if (!action) continue;
        // Caught before Execute so that Run can report how it ended.
        if (action->kind == ActionKind::Quit) {
            session_.End();
            return RunEnd::Quit;
        }
        Execute(*action, lineNumber, text);
        // A played line can lead the app itself to ask to quit. Checking after each one ends the
        // session before another line is read.
        if (session_.app().quitRequested()) {
            session_.End();
            return RunEnd::Quit;
        }
    }
    return RunEnd::EndOfScript;
}

// Shared by the three start actions. The order matters: the splash is waited out, `start` builds
// the level, and only then is the game screen pushed, so it enters with the new level in place. If
// `start` throws, no screen is pushed.
void ScriptRunner::StartOnGameScreen(const std::function<void(GameManager&)>& start) {
    // With screens the splash plays out first, and the level shows on the game screen as a level
    // entry shows it.
    ContextManager* stack = Singleton<ContextManager>::Instance();
    // Gives the address of the top screen's type, to be compared with the one LoadingWindow
    // object. Null when there is no stack or it is empty, which ends the wait below at once.
    const auto top = [stack]() -> const UIType* {
        const BaseContext* c = stack != nullptr ? stack->PeekOrNull() : nullptr;
        return c != nullptr ? &c->ViewType() : nullptr;
    };
    // The limit is turned into a number of frames, so a splash that does not go away cannot hold
    // the script forever; the level then starts over it. The top screen is looked up again before
    // each frame.
    for (std::int64_t f = session_.FramesFor(kSplashLimitMs, session_.options().stepMs);
         f > 0 && top() == &UIType::LoadingWindow; --f)
        session_.Frames(1);
    start(*GameManager::Instance());
    // Pushed again when it already shows, as the settings panel's Restart does: the screen sets
    // its controls up for the new level on entering.
    if (stack != nullptr) stack->Push(std::make_unique<GameViewContext>());
    // The level replaced goes now, not at the next frame's end: a script of levels started with
    // no frame between holds one level, not all of them.
    session_.scene().FlushBetweenFrames();
}

// The line number and text serve only the messages. The touch and mouse cases change the input
// without running a frame, so a script follows them with frames or wait to let the game respond.
void ScriptRunner::Execute(const Action& a, int lineNumber, const std::string& text) {
    engine::InputState& input = session_.platform().Input();
    // Script points count from the top left, so the screen's height is needed to turn them into
    // the game's. Only the touch and mouse cases use this one; click and scroll convert positions
    // of their own.
    const engine::Vector2 p = ScriptToGame(a.point, session_.platform().ScreenHeight());
    switch (a.kind) {
        case ActionKind::Frames:
            session_.Frames(a.count);
            break;
        case ActionKind::Wait:
            session_.Wait(a.count);
            break;
        case ActionKind::TouchDown:
            input.TouchDown(0, p);
            break;
        case ActionKind::TouchMove:
            input.TouchMove(0, p);
            break;
        case ActionKind::TouchUp:
            input.TouchUp(0, p);
            break;
        case ActionKind::MouseDown:
            mouse_.Down(input, p);
            break;
        case ActionKind::MouseMove:
            mouse_.Move(input, p);
            break;
        case ActionKind::MouseUp:
            mouse_.Up(input, p);
            break;
        case ActionKind::Click:
        case ActionKind::ClickLevel: {
            const std::optional<ScreenBox> box = a.kind == ActionKind::Click
                                                     ? ControlBox(session_.scene(), a.path)
                                                     : LevelEntryBox(session_.scene(), a.count);
            // Checked before any input is sent, so a click that finds no target leaves no finger
            // down.
            if (!box) {
                throw ScriptError(lineNumber, text,
                                  a.kind == ActionKind::Click
                                      ? "no control named \"" + a.path + "\" shows"
                                      : "level " + std::to_string(a.count) +
                                            " is not in view on the level select");
            }
            // A press and a release at its centre, through the real input.
            const engine::Vector2 at =
                ScriptToGame(box->centre(), session_.platform().ScreenHeight());
            input.TouchDown(0, at);
            // A frame runs between press and release so the game gets to see the finger down;
            // otherwise both would arrive before the same frame. One click thus moves the game on
            // by two frames.
            session_.Frames(1);
            input.TouchUp(0, at);
            session_.Frames(1);
            break;
        }
        case ActionKind::Scroll: {
            const std::optional<ScreenBox> box = LevelListBox(session_.scene());
            if (!box) throw ScriptError(lineNumber, text, "no level list shows");
            // A finger drag from the list's centre, DY pixels down (negative: up), in steps.
            const int h = session_.platform().ScreenHeight();
            engine::Vector2 at = box->centre();
            input.TouchDown(0, ScriptToGame(at, h));
            session_.Frames(1);
            // A drag in equal parts with a frame after each: -240 moves the finger up 30 pixels a
            // frame. With the press and the release a scroll takes 10 frames.
            constexpr int kSteps = 8;
            for (int i = 0; i < kSteps; ++i) {
                // `at` stays in script pixels, where y grows downwards, and is converted anew for
                // each move. The division is in floats, so 100 moves by 12.5 and no part of the
                // distance is lost.
                at.y += a.point.y / kSteps;
                input.TouchMove(0, ScriptToGame(at, h));
                session_.Frames(1);
            }
            input.TouchUp(0, ScriptToGame(at, h));
            session_.Frames(1);
            break;
        }
        case ActionKind::Back:
            session_.app().Back();
            break;
        case ActionKind::AdFinish:
        case ActionKind::AdClose:
            // Both actions need a card on show; without one the script stops here.
            if (!session_.ads().Current()) throw ScriptError(lineNumber, text, "no ad card shows");
            if (a.kind == ActionKind::AdFinish) {
                session_.ads().Finish();
            } else {
                session_.ads().Close();
            }
            break;
        // The app's life as a phone reports it; the screenshots' renderer plays the display.
        case ActionKind::Background:
            session_.app().OnAppEvent(engine::AppEvent::WillEnterBackground);
            break;
        case ActionKind::Foreground:
            session_.app().OnAppEvent(engine::AppEvent::DidEnterForeground);
            break;
        case ActionKind::LowMemory:
            session_.app().OnAppEvent(engine::AppEvent::LowMemory);
            // There is no renderer before the first screenshot, so then only the app hears of the
            // shortage.
            if (shots_) shots_->renderer().ReleaseMemory();
            break;
        case ActionKind::DeviceReset:
            try {
                if (shots_) shots_->ResetDevice();
            } catch (const std::runtime_error& e) {
                throw ScriptError(lineNumber, text, e.what());
            }
            break;
        case ActionKind::Pause:
            // Goes straight to the scene, unlike background and foreground, which pass through the
            // app's event handling.
            session_.scene().BroadcastApplicationPause(true);
            break;
        case ActionKind::Resume:
            session_.scene().BroadcastApplicationPause(false);
            break;
        case ActionKind::StartLevel: {
            BoardManager& board = *BoardManager::Instance();
            // Tested before StartOnGameScreen, so a refused index runs no splash frames and leaves
            // the level in play as it was.
            if (!board.IsBuildable(a.count)) {
                // A level left out at load leaves a gap: name the ones that can be built.
                const int slots = static_cast<int>(board.levelPrefabArray.size());
                std::string why = "level index " + std::to_string(a.count) + " cannot be built (";
                // An index within the array is a gap, one past it simply does not exist. With 5
                // slots and only index 3 left out, "start-level 3" reports the gap and "4 of the
                // indices 0 to 4 can be"; "start-level 9" gives the count alone.
                if (a.count < slots) why += "the level was left out when the set was read; ";
                int buildable = 0;
                for (int i = 0; i < slots; ++i)
                    buildable += board.IsBuildable(i) ? 1 : 0;
                why += std::to_string(buildable) + " of the indices 0 to " +
                       std::to_string(slots - 1) + " can be)";
                throw ScriptError(lineNumber, text, why);
            }
            StartOnGameScreen([&](GameManager& game) {
                // As the level screen's retry does: whatever is in play goes, the level is built.
                game.Leave_Made_Level();
                // Set after the old level is left and before the retry, which takes no index as an
                // argument.
                game.now_Level_Index = a.count;
                game.To_Retry_Level();
            });
            break;
        }
        case ActionKind::StartEndless:
        case ActionKind::StartDaily:
            // The try spans the splash frames and the screen change as well as the making of the
            // level, so a standard exception from any of them is reported with the script's line.
            try {
                StartOnGameScreen([&](GameManager& game) {
                    if (a.kind == ActionKind::StartEndless)
                        game.Start_Endless(a.count, a.seed);
                    else
                        game.Start_Daily(*generator::ParseDate(a.path));
                });
            } catch (const std::exception& e) {
                throw ScriptError(lineNumber, text, e.what());
            }
            break;
        case ActionKind::Hint:
            // A refused hint is only noted, and the script goes on.
            if (!BoardManager::Instance()->GetHint())
                notes_ << "line " << lineNumber << ": hint refused\n";
            break;
        case ActionKind::Dump:
            session_.ads().Flush();  // the log's ad lines come before the dump
            // endl flushes, so a program reading the output through a pipe gets each dump as soon
            // as it is made.
            out_ << DumpState(session_, session_.TakeEvents()).dump() << std::endl;
            break;
        case ActionKind::Screenshot:
            Screenshot(a.path, lineNumber, text);
            break;
        // Reached only when Execute is called directly, as Run handles quit itself.
        case ActionKind::Quit:
            session_.End();
            break;
    }
}

}  // namespace runner
