// The platform log: one line per entry with its severity; the sink can be replaced (tests,
// Android).
#pragma once

#include <functional>
#include <string_view>

namespace engine {

enum class LogSeverity { Info, Warning, Error };

using LogSink = std::function<void(LogSeverity, std::string_view)>;

// Writes one entry to the current sink (stderr by default). Thread-safe.
void PlatformLog(LogSeverity severity, std::string_view text);

// Replaces the sink and returns the previous one; an empty sink restores stderr.
LogSink SetLogSink(LogSink sink);

// True in development builds (the compile definition PLUGBOARD_DEVELOPMENT).
constexpr bool IsDevelopmentBuild() {
#ifdef PLUGBOARD_DEVELOPMENT
    return true;
#else
    return false;
#endif
}

}  // namespace engine
