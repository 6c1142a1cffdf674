/*
 * Writes each line to standard error and, while capturing, also appends it to a string, under one
 * mutex so that lines from several threads do not mix.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>

namespace platform {
namespace {

struct LogState {
    std::mutex mutex;
    bool capturing = false;
    std::string captured;
};

LogState& state() {
    static LogState s;
    return s;
}

}  // namespace

void logLine(std::string_view line) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // A string_view need not end in a null, so its length is passed as the precision.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    if (s.capturing) {
        s.captured.append(line);
        s.captured.push_back('\n');
    }
}

void startLogCapture() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.capturing = true;
    s.captured.clear();
}

std::string capturedLog() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.captured;
}

// Captured text stays readable until the next start clears it.
void stopLogCapture() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.capturing = false;
}

}  // namespace platform
