#include "support/LogLines.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace pomtik::test {

std::string logOf(const std::function<void()>& operation) {
    platform::startLogCapture();
    operation();
    std::string log = platform::capturedLog();
    platform::stopLogCapture();
    return log;
}

int logLineCount(const std::string& log) {
    return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
}

}  // namespace pomtik::test
