/*
 * Measures FramePacer against the steady clock, checking that frames last at least their period
 * and that time lost in a stall is not won back by hurrying the frames after it.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/core/Time.h"

using namespace platform;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr double kRate = 60;
constexpr auto kPeriod = std::chrono::duration<double>(1 / kRate);

// Lower bounds only: a loaded machine makes frames longer, never shorter.
TEST(FramePacer, FramesLastTheirPeriodAndALateOneIsNotMadeUpWithShortOnes) {
    const auto start = Clock::now();
    FramePacer pacer(kRate);
    for (int i = 0; i < 12; ++i)
        pacer.endFrame();
    EXPECT_GE(Clock::now() - start, 12 * kPeriod - 1ms);

    std::this_thread::sleep_for(6 * kPeriod);  // a stall
    // This frame is already late and may return at once, so timing starts after it. The next three
    // must still take 50 ms together, less 1 ms of tolerance.
    pacer.endFrame();
    const auto afterStall = Clock::now();
    for (int i = 0; i < 3; ++i)
        pacer.endFrame();
    EXPECT_GE(Clock::now() - afterStall, 3 * kPeriod - 1ms);
}

}  // namespace
