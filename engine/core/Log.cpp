// The platform log sink: stderr by default, one line per entry.
#include "engine/core/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace engine {
namespace {

std::mutex& SinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& Sink() {
    static LogSink sink;
    return sink;
}

const char* SeverityName(LogSeverity s) {
    switch (s) {
        case LogSeverity::Info:
            return "info";
        case LogSeverity::Warning:
            return "warning";
        case LogSeverity::Error:
            return "error";
    }
    return "info";
}

}  // namespace

void PlatformLog(LogSeverity severity, std::string_view text) {
    std::lock_guard lock(SinkMutex());
    if (Sink()) {
        Sink()(severity, text);
        return;
    }
    // Embedded newlines would break "one line per entry".
    std::string line(text);
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    std::fprintf(stderr, "[%s] %s\n", SeverityName(severity), line.c_str());
}

LogSink SetLogSink(LogSink sink) {
    std::lock_guard lock(SinkMutex());
    LogSink old = std::move(Sink());
    Sink() = std::move(sink);
    return old;
}

}  // namespace engine
