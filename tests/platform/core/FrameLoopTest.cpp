/*
 * Drives the frame loop, events, the random source and the main-thread queue by hand and compares
 * exact counts. Simulated time advances by the length passed to FrameLoop::frame, so ten seconds
 * pass without waiting. The queue and the random seed are shared by the whole process, so the
 * tests that use them put them into a known state first.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/MainThread.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "support/EngineTest.h"

using namespace platform;

namespace {

struct FixedCounter : ComponentOf<FixedCounter> {
    int* steps = nullptr;
    void FixedUpdate() override { ++*steps; }
};

class FrameLoopTest : public pomtik::test::EngineTest {};

TEST_F(FrameLoopTest, FiftyFixedStepsPerSimulatedSecond) {
    int steps = 0;
    Object::create("o")->addComponent<FixedCounter>()->steps = &steps;
    // 600 frames of 1/60 s make 10 s, which at 0.02 s a step gives 500 steps; the time left over
    // after a frame has to carry into the next.
    for (int i = 0; i < 600; ++i)
        FrameLoop::frame(1.0 / 60);
    EXPECT_EQ(steps, 500);
    EXPECT_NEAR(Time::time(), 10.0, 1e-9);
}

TEST_F(FrameLoopTest, ASlowFrameCatchesUpWithinTheCap) {
    int steps = 0;
    Object::create("o")->addComponent<FixedCounter>()->steps = &steps;
    FrameLoop::frame(0.1);
    EXPECT_EQ(steps, 5);
    FrameLoop::frame(5.0);  // a long stall must not run 250 steps at once
    EXPECT_EQ(FrameLoop::fixedStepsLastFrame(), Time::maxFixedStepsPerFrame);
}

TEST(EventTest, AHandlerMayRemoveItselfWhileRaised) {
    Event<int> e;
    int calls = 0;
    int id = 0;
    // The handler captures id by reference because add returns it after the lambda is built. The
    // first raise gives 1 + 10 = 11 and the second, with this handler gone, 10 more: 21.
    id = e.add([&](int) {
        ++calls;
        e.remove(id);
    });
    e.add([&](int v) { calls += v; });
    e.raise(10);
    e.raise(10);
    EXPECT_EQ(calls, 21);
}

TEST(RandomTest, BoundsAndSeeding) {
    Random::seed(7);
    bool sawLow = false;
    for (int i = 0; i < 1000; ++i) {
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        sawLow |= v == 0;
        float f = Random::Range(1.0f, 2.0f);
        ASSERT_GE(f, 1.0f);
        ASSERT_LE(f, 2.0f);
    }
    EXPECT_TRUE(sawLow);
    // The integer range leaves out its upper bound, but an empty range gives its lower one.
    EXPECT_EQ(Random::Range(5, 5), 5);
    Random::seed(42);
    int a = Random::Range(0, 1000000);
    Random::seed(42);
    EXPECT_EQ(Random::Range(0, 1000000), a);
}

// Work handed back by other threads, drained with a budget: whatever the
// budget leaves runs first at the next drain, and everything keeps the
// order it was posted in. A budget of nothing runs one task a drain.
TEST_F(FrameLoopTest, ADrainOnABudgetLeavesTheRestForTheNextInTheirOrder) {
    drainMainThreadQueue();
    std::vector<int> ran;
    for (int task = 1; task <= 3; ++task)
        postToMainThread([&ran, task] {
            ran.push_back(task);
            // Task 4 joins behind 2 and 3, which were already queued.
            if (task == 1)
                postToMainThread([&ran] { ran.push_back(4); });  // posted while draining
        });
    drainMainThreadQueue(std::chrono::steady_clock::duration::zero());
    EXPECT_EQ(ran, (std::vector<int>{1}));
    drainMainThreadQueue(std::chrono::steady_clock::duration::zero());
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    drainMainThreadQueue(std::chrono::hours(1));
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
}

}  // namespace
