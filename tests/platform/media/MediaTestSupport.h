#pragma once
#include <gtest/gtest.h>

#include <string>

#include "support/EngineTest.h"

namespace pomtik::test {

// A file made by the test build with ffmpeg (see tests/CMakeLists.txt).
inline std::string mediaFixture(const std::string& name) {
    return std::string(POMTIK_MEDIA_FIXTURES) + "/" + name;
}

}  // namespace pomtik::test
