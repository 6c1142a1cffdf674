#pragma once
#include <gtest/gtest.h>

#include "platform/core/FrameLoop.h"
#include "platform/core/Services.h"
#include "platform/media/Audio.h"
#include "platform/render/Renderer.h"

namespace pomtik::test {

// A fresh engine for each test: no objects, routines or pending work, the
// clock at 0 and a fresh process's services, before and after. Frames run on
// the simulated clock.
class EngineTest : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60;

    void SetUp() override { platform::resetServices(); }
    void TearDown() override { platform::resetServices(); }

    static void frames(int n) {
        for (int i = 0; i < n; ++i)
            platform::FrameLoop::frame(kFrame);
    }
};

// The same with a small offscreen screen and the dummy sound driver, for
// what draws or plays.
class HeadlessEngineTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(platform::Renderer::instance().openHeadless(64, 64));
        ASSERT_TRUE(platform::Audio::open(true));
    }
};

}  // namespace pomtik::test
