#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/MainThread.h"

namespace platform {

// Long work runs here instead of on the main thread, on one of two worker
// threads: one for files (extracting an archive) and one for pictures
// (rasterising art), so a long extraction never holds up a scene's pictures.
// On each lane jobs run one at a time, in the order they were queued, and
// their completions reach the main thread in that same order, through
// postToMainThread(), so they run at a frame boundary.
//
// A job must not touch app objects; it hands what it made to its onDone.
// Jobs still queued when the process exits are dropped; the one running is
// allowed to finish.
enum class WorkLane { Files, Pictures };

void queueBackgroundWork(std::function<void()> work, WorkLane lane = WorkLane::Files);

// Runs job() on the worker, then onDone() or onDone(result) on the main thread.
template <typename Job, typename Done>
void runInBackground(Job job, Done onDone, WorkLane lane = WorkLane::Files) {
    using Result = std::invoke_result_t<Job&>;
    queueBackgroundWork(
        [job = std::move(job), onDone = std::move(onDone)]() mutable {
            if constexpr (std::is_void_v<Result>) {
                job();
                postToMainThread(std::move(onDone));
            } else {
                auto result = std::make_shared<Result>(job());
                postToMainThread(
                    [onDone = std::move(onDone), result]() mutable { onDone(std::move(*result)); });
            }
        },
        lane);
}

}  // namespace platform
