#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pomtik::test {

// Keeps the engine's log lines written while it lives, so a test can check
// that a fault was reported, and reported once.
class LogLines {
  public:
    LogLines();
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    std::vector<std::string> lines() const;
    // The lines containing `text`.
    std::vector<std::string> containing(std::string_view text) const;
    int count(std::string_view text) const { return static_cast<int>(containing(text).size()); }
};

// What `operation` wrote to the engine's log.
std::string logOf(const std::function<void()>& operation);
// How many lines a captured log holds.
int logLineCount(const std::string& log);

}  // namespace pomtik::test
