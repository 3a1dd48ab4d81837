// DebugHelper: one shared buffer, one platform log entry per call.
#include "game/support/DebugHelper.h"

#include <cctype>

namespace {

// Writes text to the platform log and fills numbered placeholders. Write drops the message when
// closeDebug is true; otherwise Emit gathers it in the shared buffer, logs it and empties the
// buffer for the next call. Format uses neither the switch nor the buffer, so it works the same in
// release builds.
std::string& LogBuilder() {
    static std::string builder;
    return builder;
}

}  // namespace

bool DebugHelper::closeDebug() {
    static const bool closed = !engine::IsDevelopmentBuild();
    return closed;
}

std::string DebugHelper::Format(std::string_view format, const std::vector<std::string>& args) {
    std::string out;
    out.reserve(format.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '{') {
            std::size_t close = format.find('}', i + 1);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view digits = format.substr(i + 1, close - i - 1);
                bool allDigits = true;
                for (char c : digits)
                    allDigits = allDigits && std::isdigit(static_cast<unsigned char>(c));
                // At most five digits, so stoul cannot overflow: {99999} is parsed, {100000} stays
                // as text.
                if (allDigits && digits.size() < 6) {
                    std::size_t n = std::stoul(std::string(digits));
                    if (n < args.size()) {
                        out += args[n];
                        // The loop's ++i then steps past the brace; inserted text is not scanned
                        // again.
                        i = close;
                        continue;
                    }
                }
            }
        }
        out += format[i];
    }
    return out;
}

void DebugHelper::Write(engine::LogSeverity s, std::string_view message) {
    if (closeDebug()) return;
    Emit(s, message);
}

void DebugHelper::Emit(engine::LogSeverity s, std::string_view text) {
    std::string& builder = LogBuilder();
    builder.append(text);
    engine::PlatformLog(s, builder);
    builder.clear();
}
