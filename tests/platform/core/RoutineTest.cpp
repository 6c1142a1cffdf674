/*
 * Checks when coroutine routines run, and when they end, as frames go by. A routine runs inside
 * startRoutine up to its first co_await and is then resumed by later frames, so expected counts
 * include that immediate first run. Its owning object bounds its life: destroying or deactivating
 * the object ends the routine and frees its locals, as does stopping it by its handle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Time.h"
#include "support/EngineTest.h"

using namespace platform;

namespace {

class RoutineTest : public pomtik::test::EngineTest {};

Routine waitThenMark(double seconds, std::vector<uint64_t>* frames) {
    co_await Wait(seconds);
    frames->push_back(Time::frameCount());
}

TEST_F(RoutineTest, AShortWaitStillLastsAFrame) {
    Object* o = Object::create("o");
    std::vector<uint64_t> at;
    FrameLoop::frame(kFrame);
    // The wait is meant to be shorter than a frame, yet the routine must resume in the next frame
    // and not in the one it was started in.
    uint64_t startFrame = Time::frameCount();
    startRoutine(*o, waitThenMark(0.01, &at));
    EXPECT_TRUE(at.empty());
    frames(1);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0], startFrame + 1);
}

TEST_F(RoutineTest, WaitsLastTheirTimeOnTheClock) {
    Object* o = Object::create("o");
    std::vector<uint64_t> at;
    startRoutine(*o, waitThenMark(0.5, &at));
    // The end is bracketed, pending after 29 frames and over after 31, so rounding in the summed
    // frame times can't decide the result.
    frames(29);
    EXPECT_TRUE(at.empty());
    frames(2);
    EXPECT_EQ(at.size(), 1u);
}

Routine child(std::vector<int>* log) {
    log->push_back(1);
    co_await NextFrame();
    log->push_back(2);
}

Routine parent(std::vector<int>* log) {
    log->push_back(0);
    // The child starts at once, which logs 1 right after 0. When it ends in the next frame, the
    // parent goes on within that frame, so 2 and 3 appear together.
    co_await child(log);
    log->push_back(3);
    co_await NextFrame();
    log->push_back(4);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineRunsItToItsEndFirst) {
    Object* o = Object::create("o");
    std::vector<int> log;
    auto h = startRoutine(*o, parent(&log));
    EXPECT_EQ(log, (std::vector<int>{0, 1}));
    frames(1);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
    frames(1);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(h.running());
}

// Lives as a local of a coroutine, so `alive` drops only when the coroutine's state is destroyed.
struct Tracker {
    int* alive;
    explicit Tracker(int* a) : alive(a) { ++*alive; }
    ~Tracker() { --*alive; }
};

Routine forever(int* ticks, int* alive) {
    Tracker t(alive);
    for (;;) {
        ++*ticks;
        co_await NextFrame();
    }
}

TEST_F(RoutineTest, RoutinesStopWithTheirObjectAndFreeTheirState) {
    Object* o = Object::create("o");
    int ticks = 0, alive = 0;
    startRoutine(*o, forever(&ticks, &alive));
    frames(3);
    // One tick on starting and one for each of the three frames.
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(alive, 1);
    Object::Destroy(o);
    frames(3);
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(alive, 0);
}

TEST_F(RoutineTest, RoutinesStopWhenTheirObjectIsDeactivatedOrByHandle) {
    Object* o = Object::create("o");
    int ticks = 0, alive = 0;
    startRoutine(*o, forever(&ticks, &alive));
    o->setActive(false);
    frames(2);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(alive, 0);

    // Reactivating doesn't bring the old routine back; a new one has to be started.
    o->setActive(true);
    auto h = startRoutine(*o, forever(&ticks, &alive));
    frames(1);
    h.stop();
    frames(2);
    // One tick from the first routine, one from starting the second and one from the single frame
    // before stop().
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(h.running());
}

Routine waitFor(RoutineHandle other, bool* done) {
    co_await WaitForRoutine(other);
    *done = true;
}

TEST_F(RoutineTest, WaitForAStartedRoutine) {
    Object* o = Object::create("o");
    std::vector<uint64_t> at;
    bool done = false;
    // The waiter gets a handle to a routine that is already running and must stay suspended until
    // that one ends.
    auto first = startRoutine(*o, waitThenMark(0.1, &at));
    startRoutine(*o, waitFor(first, &done));
    frames(5);
    EXPECT_FALSE(done);
    frames(3);
    EXPECT_TRUE(done);
}

}  // namespace
