/*
 * Runs jobs in the background while a routine awaits them, and checks that the routine hears the
 * value, the error's message or the exception's text. The test drives the frame loop itself,
 * because the result reaches the routine through frames while the job takes its own time.
 */
#include "platform/io/BackgroundWork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/FrameLoop.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

Routine noteResult(Completion<int> finished, std::vector<std::string>* heard) {
    const Result<int> got = co_await finished;
    heard->push_back(got ? std::to_string(*got) : got.error().message);
}

// Frames until the routine has heard, on the worker's own time.
void framesUntilHeard(const std::vector<std::string>& heard) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (heard.empty() && std::chrono::steady_clock::now() < deadline) {
        FrameLoop::frame(1.0 / 60);
        std::this_thread::sleep_for(1ms);
    }
    // A further frame gives a second, unwanted resumption the chance to add an entry, which the
    // comparison of the whole vector would then catch.
    FrameLoop::frame(1.0 / 60);
}

struct JobCase {
    const char* name;
    std::function<Result<int>()> job;
    std::string heard;
};

TEST(BackgroundWorkTest, AnAwaitedJobHandsItsRoutineWhatItReturnedOrWhyItFailed) {
    const JobCase cases[] = {
        {"a value", [] { return Result<int>(42); }, "42"},
        {"an error",
         [] {
             return Result<int>(Error{ErrorKind::Corrupt, "not a zip"});
         },
         "not a zip"},
        {"an exception", []() -> Result<int> { throw std::runtime_error("out of pictures"); },
         "background job failed: out of pictures"},
    };
    for (const JobCase& c : cases) {
        SCOPED_TRACE(c.name);
        Object* owner = Object::create("waiter");
        std::vector<std::string> heard;
        startRoutine(*owner, noteResult(startInBackground(c.job), &heard));
        framesUntilHeard(heard);
        EXPECT_EQ(heard, (std::vector<std::string>{c.heard}));
        Object::Destroy(owner);
        // Run while heard is still in scope, because the routine holds a bare pointer to it.
        FrameLoop::frame(1.0 / 60);
    }
}

}  // namespace
}  // namespace platform
