#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/core/FrameLoop.h"
#include "platform/media/Audio.h"
#include "platform/render/Renderer.h"

namespace pomtik::test {

// A file made by the test build with ffmpeg (see tests/CMakeLists.txt).
inline std::string mediaFixture(const std::string& name) {
    return std::string(POMTIK_MEDIA_FIXTURES) + "/" + name;
}

// Headless platform: offscreen renderer, the dummy sound driver, a fresh
// frame loop on the simulated clock.
class HeadlessMediaTest : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override {
        platform::FrameLoop::reset();
        ASSERT_TRUE(platform::Renderer::instance().openHeadless(64, 64));
        ASSERT_TRUE(platform::Audio::open(true));
    }
    void TearDown() override { platform::FrameLoop::reset(); }

    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            platform::FrameLoop::frame(kFrame);
    }
};

}  // namespace pomtik::test
