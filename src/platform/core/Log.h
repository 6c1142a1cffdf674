#pragma once
#include <string>
#include <string_view>

namespace platform {

// The engine's log: one line per call, on standard error.
//
// Every line has a level and the subsystem it comes from ("sound", "books").
// By default only warnings and errors are written; a verbose run writes
// everything. Notices are information that is always written, without level
// or subsystem and exactly as given: the lines people and tools look for by
// their words, and the lines an option asked for.
enum class LogLevel { error, warning, info, debug };

void logLine(LogLevel level, std::string_view subsystem, std::string_view line);
void logNotice(std::string_view line);
// A line with no level given is information.
void logLine(std::string_view line);

// The most detailed level written (warning unless told).
void setLogLevel(LogLevel shownUpTo);
LogLevel logLevel();
// Whether a line of `level` would be written, so a caller can skip making one.
bool logShows(LogLevel level);

// While a capture is installed, every line, written or not, is kept (its
// text alone) for `capturedLog()` as well. Tests use it to check diagnostics.
void startLogCapture();
std::string capturedLog();
void stopLogCapture();

}  // namespace platform
