// The game's logging facade: writes in development builds, silent in release builds.
#pragma once

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"

class DebugHelper {
public:
    static void Log(std::string_view message) { Write(engine::LogSeverity::Info, message); }
    static void LogWarning(std::string_view warningMessage) {
        Write(engine::LogSeverity::Warning, warningMessage);
    }
    static void LogError(std::string_view errorMessage) {
        Write(engine::LogSeverity::Error, errorMessage);
    }
    // Composite formats: {0}, {1}, ... are replaced by the text form of the arguments.
    template <class... Args>
    static void LogFormat(std::string_view format, const Args&... args) {
        WriteFormat(engine::LogSeverity::Info, format, args...);
    }
    template <class... Args>
    static void LogFormatWarning(std::string_view format, const Args&... args) {
        WriteFormat(engine::LogSeverity::Warning, format, args...);
    }
    template <class... Args>
    static void LogFormatError(std::string_view format, const Args&... args) {
        WriteFormat(engine::LogSeverity::Error, format, args...);
    }

    // Fills {n} placeholders; an unknown number is left as written.
    static std::string Format(std::string_view format, const std::vector<std::string>& args);

    // The switch, fixed at first use: true (silent) in release builds.
    static bool closeDebug();

    // A value's text form, as a composite format fills it in.
    template <class T>
    static std::string ToText(const T& v) {
        std::ostringstream ss;
        ss << v;
        return ss.str();
    }

private:
    template <class... Args>
    static void WriteFormat(engine::LogSeverity s, std::string_view format, const Args&... args) {
        if (closeDebug()) return;
        Emit(s, Format(format, {ToText(args)...}));
    }
    static void Write(engine::LogSeverity s, std::string_view message);
    static void Emit(engine::LogSeverity s, std::string_view text);
};
