#pragma once
#include <string>
#include <string_view>

namespace platform {

// The engine's log: one line per call, on standard error. Tests can capture
// the lines to check diagnostics.
void logLine(std::string_view line);

// While a capture is installed, lines are kept for `capturedLog()` as well.
void startLogCapture();
std::string capturedLog();
void stopLogCapture();

}  // namespace platform
