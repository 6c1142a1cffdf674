/*
 * Writes log lines to standard error and, while a capture runs, keeps their text in memory.
 * logLine() filters by level and builds the prefix, logNotice() skips both, and the two meet in
 * write(), which does output and capture under one mutex. The level and the capture flag are
 * atomic, so the filter reads them without taking that mutex.
 */
#include "platform/core/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace platform {
namespace {

struct LogState {
    std::mutex mutex;
    std::atomic<LogLevel> shownUpTo{LogLevel::warning};
    std::atomic<bool> capturing{false};
    std::string captured;
};

LogState& logState() {
    static LogState s;
    return s;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::error:
            return "error";
        case LogLevel::warning:
            return "warning";
        case LogLevel::info:
            return "info";
        case LogLevel::debug:
            return "debug";
    }
    return "info";
}

// `prefix` empty: the line as it is.
void write(bool shown, std::string_view prefix, std::string_view line) {
    auto& s = logState();
    std::lock_guard lock(s.mutex);
    if (shown) {
        // One write per line, so lines of several threads never interleave.
        std::string out;
        out.reserve(prefix.size() + line.size() + 1);
        out.append(prefix).append(line).push_back('\n');
        std::fwrite(out.data(), 1, out.size(), stderr);
    }
    if (s.capturing) {
        s.captured.append(line);
        s.captured.push_back('\n');
    }
}

}  // namespace

void logLine(LogLevel level, std::string_view subsystem, std::string_view line) {
    const bool shown = logShows(level);
    // A line below the shown level still goes on while capturing, because write() is what keeps
    // it.
    if (!shown && !logState().capturing)
        return;
    std::string prefix = levelName(level);
    if (!subsystem.empty())
        prefix.append(" [").append(subsystem).append("]");
    prefix.push_back(' ');
    write(shown, prefix, line);
}

void logNotice(std::string_view line) {
    write(true, {}, line);
}

void logLine(std::string_view line) {
    logLine(LogLevel::info, {}, line);
}

void setLogLevel(LogLevel shownUpTo) {
    logState().shownUpTo = shownUpTo;
}

LogLevel logLevel() {
    return logState().shownUpTo;
}

bool logShows(LogLevel level) {
    // Relies on the enum running from error (0) to debug (3): with warning (1) as the limit, error
    // passes and info (2) does not.
    return static_cast<int>(level) <= static_cast<int>(logState().shownUpTo.load());
}

void startLogCapture() {
    auto& s = logState();
    std::lock_guard lock(s.mutex);
    s.capturing = true;
    s.captured.clear();
}

std::string capturedLog() {
    auto& s = logState();
    std::lock_guard lock(s.mutex);
    return s.captured;
}

void stopLogCapture() {
    auto& s = logState();
    std::lock_guard lock(s.mutex);
    // The text kept so far stays readable through capturedLog() until the next start clears it.
    s.capturing = false;
}

}  // namespace platform
