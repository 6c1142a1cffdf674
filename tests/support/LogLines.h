#pragma once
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

    // Everything written so far, a newline after each line.
    std::string text() const;
    std::vector<std::string> lines() const;
    // The lines containing `text`.
    std::vector<std::string> containing(std::string_view text) const;
    int count(std::string_view text) const { return static_cast<int>(containing(text).size()); }
};

}  // namespace pomtik::test
