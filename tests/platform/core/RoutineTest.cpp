/*
 * Runs coroutines as routines that belong to objects and steps frames to see when they resume and
 * when their state is freed. A routine runs inside startRoutine up to its first real wait, then
 * resumes in later frames until it returns, its object goes or is deactivated, or its handle is
 * stopped. Routines write through pointers into the test's locals, which therefore have to outlive
 * them. The job tests end a Completion by value, error or cancellation and check that the waiter
 * hears one end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Completion.h"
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
    uint64_t startFrame = Time::frameCount();
    startRoutine(*o, waitThenMark(0.01, &at));
    EXPECT_TRUE(at.empty());
    // 0.01 s is shorter than a frame, but the wait must neither end inside startRoutine nor last
    // past the next frame.
    frames(1);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0], startFrame + 1);
}

TEST_F(RoutineTest, WaitsLastTheirTimeOnTheClock) {
    Object* o = Object::create("o");
    std::vector<uint64_t> at;
    startRoutine(*o, waitThenMark(0.5, &at));
    // At 1/60 s a frame, 0.5 s is thirty frames; checking after 29 and 31 leaves room for rounding
    // in the summed clock.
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
    co_await child(log);
    log->push_back(3);
    co_await NextFrame();
    log->push_back(4);
}

TEST_F(RoutineTest, AwaitingAnotherRoutineRunsItToItsEndFirst) {
    Object* o = Object::create("o");
    std::vector<int> log;
    auto h = startRoutine(*o, parent(&log));
    // Awaiting child runs it at once, so 1 is logged before startRoutine returns. Next frame child
    // logs 2 and ends, and parent goes on in that same frame with 3.
    EXPECT_EQ(log, (std::vector<int>{0, 1}));
    frames(1);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3}));
    frames(1);
    EXPECT_EQ(log, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(h.running());
}

// Counts itself for as long as it lives. As a local of a routine it shows through alive whether
// the routine's state has been freed, even when the routine did not run to its end.
struct Tracker {
    int* alive;
    explicit Tracker(int* a) : alive(a) { ++*alive; }
    ~Tracker() { --*alive; }
};

Routine forever(int* ticks, int* alive) {
    Tracker t(alive);
    // The loop has no way out, so t is destroyed when the routine itself is, not by the body
    // returning.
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

    // Reactivating the object does not bring back the stopped routine: ticks goes from 1 to 3
    // through the new one, by its start and one frame.
    o->setActive(true);
    auto h = startRoutine(*o, forever(&ticks, &alive));
    frames(1);
    h.stop();
    frames(2);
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
    auto first = startRoutine(*o, waitThenMark(0.1, &at));
    startRoutine(*o, waitFor(first, &done));
    // The first routine waits 0.1 s, six frames of 1/60 s, so the second must still be waiting
    // after five and be done after eight.
    frames(5);
    EXPECT_FALSE(done);
    frames(3);
    EXPECT_TRUE(done);
}

// Knows each of its copies by address, so a copy destroyed twice, or one
// never destroyed, shows once the routine holding it is gone.
class Witness {
  public:
    explicit Witness(std::string word) : word_(std::move(word)) { copies().insert(this); }
    // Declaring the copy constructor leaves the class without a move constructor, so a move also
    // copies and registers its own address.
    Witness(const Witness& other) : word_(other.word_) { copies().insert(this); }
    Witness& operator=(const Witness&) = delete;
    ~Witness() {
        if (copies().erase(this) == 0)
            ++destroyedTwice();
    }
    const std::string& word() const { return word_; }

    static std::set<const Witness*>& copies() {
        static std::set<const Witness*> all;
        return all;
    }
    static int& destroyedTwice() {
        static int count = 0;
        return count;
    }

  private:
    std::string word_;
};

// What lives across a co_await sits at the routine's top level.
Routine keepsItsStateAtItsTopLevel(std::vector<std::string>* heard, const bool* open) {
    Witness state("kept");
    co_await NextFrame();
    heard->push_back(state.word());
    co_await Wait(0.1);
    heard->push_back(state.word());
    while (!*open)
        co_await NextFrame();
    heard->push_back(state.word());
}

// A lambda a co_await takes is named before it.
Routine waitsOnANamedLambda(std::vector<std::string>* heard, const bool* open) {
    Witness captured("captured");
    // The lambda holds its own copy of captured, apart from the local one, so both have to be
    // freed when the routine goes.
    auto opened = [captured, open] { return *open; };
    co_await WaitUntil(opened);
    heard->push_back(captured.word());
    co_await NextFrame();
    heard->push_back(captured.word());
}

// How a routine that waits at a gate ends: it runs out, its object goes, or
// its handle is stopped, each while the gate is still shut for the last two.
struct Ending {
    const char* name;
    std::function<void(Object*, RoutineHandle&, bool& open)> end;
    // Whether the routine gets past the gate and so hears its last words.
    bool ranOut;
};

const Ending kEndings[] = {
    {"runs to its end", [](Object*, RoutineHandle&, bool& open) { open = true; }, true},
    {"its object is destroyed", [](Object* o, RoutineHandle&, bool&) { Object::Destroy(o); },
     false},
    {"its handle is stopped", [](Object*, RoutineHandle& h, bool&) { h.stop(); }, false},
};

using RoutineMaker = Routine (*)(std::vector<std::string>*, const bool*);

// Runs the routine to the gate, ends it the case's way and gives what it
// heard; every copy of its state must be gone exactly once by then.
std::vector<std::string> heardBefore(const Ending& ending, RoutineMaker make) {
    Object* o = Object::create("o");
    std::vector<std::string> heard;
    bool open = false;
    RoutineHandle h = startRoutine(*o, make(&heard, &open));
    // Twenty frames are about 0.33 s, enough for the NextFrame and the 0.1 s wait before the gate.
    for (int i = 0; i < 20; ++i)
        FrameLoop::frame(1.0 / 60);
    EXPECT_TRUE(h.running()) << "it waits at the gate";
    ending.end(o, h, open);
    // The open gate takes a frame to be noticed and waitsOnANamedLambda one more to end;
    // destruction also waits for a frame's end.
    for (int i = 0; i < 3; ++i)
        FrameLoop::frame(1.0 / 60);
    EXPECT_FALSE(h.running());
    EXPECT_TRUE(Witness::copies().empty()) << "a copy of its state was never destroyed";
    EXPECT_EQ(Witness::destroyedTwice(), 0);
    return heard;
}

using Words = std::vector<std::string>;

TEST_F(RoutineTest, StateAtARoutinesTopLevelLastsAcrossItsWaitsAndGoesOnce) {
    for (const Ending& ending : kEndings) {
        SCOPED_TRACE(ending.name);
        const Words expected =
            ending.ranOut ? Words{"kept", "kept", "kept"} : Words{"kept", "kept"};
        EXPECT_EQ(heardBefore(ending, &keepsItsStateAtItsTopLevel), expected);
    }
}

TEST_F(RoutineTest, ALambdaNamedBeforeItsAwaitKeepsItsCapturesAndFreesThemOnce) {
    for (const Ending& ending : kEndings) {
        SCOPED_TRACE(ending.name);
        // This routine hears nothing before its gate, so the two early endings leave the list
        // empty.
        const Words expected = ending.ranOut ? Words{"captured", "captured"} : Words{};
        EXPECT_EQ(heardBefore(ending, &waitsOnANamedLambda), expected);
    }
}

// A job's end, as the routine that waits on it hears it.
std::string told(const Result<int>& got) {
    if (got)
        return std::to_string(*got);
    return got.error().kind == ErrorKind::Cancelled ? "cancelled" : got.error().message;
}

Routine awaitJob(std::string who, Completion<int> done, std::vector<std::string>* heard,
                 int* alive) {
    Tracker state(alive);
    const Result<int> got = co_await done;
    heard->push_back(who + ": " + told(got));
}

// A job and its waiter, a routine of `owner` that waits on `first`.
struct JobRig {
    Object* owner = nullptr;
    CompletionSource<int> jobs;
    // Initialised from jobs, so it must stay declared after it: members are initialised in
    // declaration order.
    Completer<int> first = jobs.next();
    std::vector<std::string> heard;
    int alive = 0;

    void wait(const std::string& who, const Completer<int>& job) {
        startRoutine(*owner, awaitJob(who, job.completion(), &heard, &alive));
    }
};

void runFrames(int n) {
    for (int i = 0; i < n; ++i)
        FrameLoop::frame(1.0 / 60);
}

struct JobEnding {
    const char* name;
    std::function<void(JobRig&)> end;
    std::vector<std::string> heard;
};

// A job's first end is the one its waiter hears: later values, after an earlier value or a cancel,
// change nothing. Taking the next job from the source cancels the one before, and a waiter whose
// object is gone hears nothing.
const JobEnding kJobEndings[] = {
    {"it ends with its value", [](JobRig& r) { r.first.post(42); }, {"first: 42"}},
    {"it ends with an error",
     [](JobRig& r) {
         r.first.post(Error{ErrorKind::Server, "HTTP 503"});
     },
     {"first: HTTP 503"}},
    {"it ends twice",
     [](JobRig& r) {
         r.first.complete(1);
         r.first.complete(2);
     },
     {"first: 1"}},
    {"it is cancelled, and ends later",
     [](JobRig& r) {
         r.jobs.cancel();
         runFrames(2);
         r.first.complete(42);
     },
     {"first: cancelled"}},
    {"a newer job takes its place, and it ends later",
     [](JobRig& r) {
         Completer<int> second = r.jobs.next();
         r.wait("second", second);
         runFrames(2);
         r.first.complete(1);
         runFrames(2);
         second.complete(2);
     },
     {"first: cancelled", "second: 2"}},
    {"its waiter's object goes before it ends",
     [](JobRig& r) {
         Object::Destroy(r.owner);
         // Tells the test that the owner is already destroyed, so it does not destroy it a second
         // time.
         r.owner = nullptr;
         runFrames(2);
         r.first.post(42);
     },
     {}},
};

TEST_F(RoutineTest, AnAwaitedJobResumesItsWaiterOnceWithItsOwnEnd) {
    for (const JobEnding& ending : kJobEndings) {
        SCOPED_TRACE(ending.name);
        JobRig rig;
        rig.owner = Object::create("waiter");
        rig.wait("first", rig.first);
        frames(3);
        EXPECT_TRUE(rig.heard.empty()) << "it waits for the job";
        ending.end(rig);
        frames(3);
        EXPECT_EQ(rig.heard, ending.heard);
        EXPECT_EQ(rig.alive, 0) << "its state went with it";
        // The scheduler must hold no routine any more, whether or not the owner still exists.
        EXPECT_EQ(RoutineScheduler::instance().running(), 0u);
        if (rig.owner)
            Object::Destroy(rig.owner);
        frames(1);
    }
}

Routine noteFrameOfSeven(Completion<int> done, std::vector<uint64_t>* at) {
    const Result<int> got = co_await done;
    if (got && *got == 7)
        at->push_back(Time::frameCount());
}

TEST_F(RoutineTest, AJobEndedOnAnotherThreadResumesItsWaiterTheFrameAfter) {
    Object* o = Object::create("waiter");
    Completer<int> job;
    std::vector<uint64_t> resumedAt;
    startRoutine(*o, noteFrameOfSeven(job.completion(), &resumedAt));
    frames(2);
    // The captured Completer is const inside the lambda, so a copy posts the value; copies end the
    // same job.
    std::thread worker([job] { Completer<int>(job).post(7); });
    // Joining before the frame number is read fixes the order: the value was posted during
    // endedIn, and the waiter resumes one frame later.
    worker.join();
    const uint64_t endedIn = Time::frameCount();
    frames(3);
    EXPECT_EQ(resumedAt, (std::vector<uint64_t>{endedIn + 1}));
}

TEST_F(RoutineTest, AJobThatEndedBeforeItIsAwaitedGoesOnAtOnce) {
    Object* o = Object::create("waiter");
    Completer<int> job;
    job.complete(5);
    std::vector<std::string> heard;
    int alive = 0;
    startRoutine(*o, awaitJob("late", job.completion(), &heard, &alive));
    // No frame has run: the await finds the value ready and the routine goes on inside
    // startRoutine.
    EXPECT_EQ(heard, (std::vector<std::string>{"late: 5"}));
}

}  // namespace
