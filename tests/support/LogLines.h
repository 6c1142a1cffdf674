#pragma once
#include <functional>
#include <string>

namespace pomtik::test {

// What `operation` wrote to the engine's log.
std::string logOf(const std::function<void()>& operation);
// How many lines a captured log holds.
int logLineCount(const std::string& log);

}  // namespace pomtik::test
