// The runner's script reader on arbitrary bytes, line by line as the runner reads them: every
// line is skipped, parsed into a playable action, or refused with its number and text.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/runner/ScriptRunner.h"
#include "tests/fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        try {
            const std::optional<runner::Action> action = runner::ParseLine(line, lineNumber);
            if (!action) continue;
            fuzz::Require(action->count >= 0, "a negative count");
            fuzz::Require(std::isfinite(action->point.x) && std::isfinite(action->point.y),
                          "a point that is not finite");
            if (action->kind == runner::ActionKind::Screenshot ||
                action->kind == runner::ActionKind::Click) {
                fuzz::Require(!action->path.empty(), "a name that is empty");
            }
        } catch (const runner::ScriptError& e) {
            fuzz::Require(e.line() == lineNumber, "the error names another line");
            fuzz::Require(fuzz::StartsWith(e.what(), "line " + std::to_string(lineNumber) + ": "),
                          std::string("the message does not start with its line: ") + e.what());
        }
    }
    return 0;
}
