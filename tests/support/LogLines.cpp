/*
 * Captures log output for the object's lifetime and fetches and splits the text anew on each
 * query, so a later call also sees newer lines.
 */
#include "support/LogLines.h"

#include <sstream>

#include "platform/core/Log.h"

namespace pomtik::test {

LogLines::LogLines() {
    platform::startLogCapture();
}

LogLines::~LogLines() {
    platform::stopLogCapture();
}

std::string LogLines::text() const {
    return platform::capturedLog();
}

std::vector<std::string> LogLines::lines() const {
    std::vector<std::string> out;
    // getline drops the newlines, and a final one adds no empty line.
    std::istringstream in(platform::capturedLog());
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::vector<std::string> LogLines::containing(std::string_view text) const {
    std::vector<std::string> out;
    for (auto& line : lines())
        if (line.find(text) != std::string::npos)
            out.push_back(line);
    return out;
}

}  // namespace pomtik::test
