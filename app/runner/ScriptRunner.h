// The runner's script language: one action a line, parsed and played against a game session.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/runner/GameSession.h"
#include "engine/core/Math.h"
#include "engine/platform/MouseAsTouch.h"

namespace engine {
class OffscreenRenderer;
}
class GameManager;

namespace runner {

enum class ActionKind {
    Frames,
    Wait,
    TouchDown,
    TouchMove,
    TouchUp,
    MouseDown,
    MouseMove,
    MouseUp,
    Pause,
    Resume,
    StartLevel,
    StartEndless,
    StartDaily,
    Hint,
    Dump,
    Screenshot,
    Click,
    ClickLevel,
    Scroll,
    Back,
    AdFinish,
    AdClose,
    Background,
    Foreground,
    LowMemory,
    DeviceReset,
    Quit,
};

struct Action {
    ActionKind kind = ActionKind::Dump;
    int count = 0;                      // frames, milliseconds or level index
    engine::Vector2 point;              // script pixels, origin top-left
    std::string path;                   // where a screenshot goes; the daily puzzle's date
    std::optional<std::uint32_t> seed;  // start-endless's own seed, when given

    bool operator==(const Action&) const = default;
};

// A line that cannot be played: an unknown action, a malformed line, or an action the game
// cannot take (a level that cannot be built).
class ScriptError : public std::runtime_error {
public:
    ScriptError(int line, std::string text, const std::string& why);
    int line() const { return line_; }
    const std::string& text() const { return text_; }
    const std::string& why() const { return why_; }

private:
    int line_;
    std::string text_;
    std::string why_;
};

// Nothing for a blank line or a comment (first non-blank character '#'). Throws ScriptError.
std::optional<Action> ParseLine(std::string_view line, int lineNumber);

enum class RunEnd { EndOfScript, Quit };

class ScriptRunner {
public:
    // Dumps go to `out`, one line each; notes (a refused hint) to `notes`.
    ScriptRunner(GameSession& session, std::ostream& out, std::ostream& notes);
    ~ScriptRunner();

    // Reads and plays line by line, so a script piped in is played as it arrives. Stops at
    // the end of the stream (the session goes on: another script may follow) or after `quit`,
    // which ends the session; once it has ended nothing more is read. Throws ScriptError at
    // the first bad line; what ran before it stays run.
    RunEnd Run(std::istream& script);
    void Execute(const Action& action, int lineNumber, const std::string& text);
    // The number of the line read last (for reporting a failure of the game itself).
    int line() const { return line_; }

private:
    void Screenshot(const std::string& path, int lineNumber, const std::string& text);
    // Past the splash, `start` puts a level in play and the game screen shows it.
    void StartOnGameScreen(const std::function<void(GameManager&)>& start);

    int line_ = 0;
    GameSession& session_;
    std::ostream& out_;
    std::ostream& notes_;
    std::unique_ptr<engine::OffscreenRenderer> shots_;  // made on the first screenshot
    engine::MouseAsTouch mouse_;                        // the window's mouse: touch 0 as well
};

}  // namespace runner
