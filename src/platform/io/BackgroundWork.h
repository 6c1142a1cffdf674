#pragma once
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/core/MainThread.h"

namespace platform {

// Long work (extracting an archive) runs here instead of on the main thread.
// There is one worker thread for the process: jobs run one at a time, in the
// order they were queued, and their completions reach the main thread in that
// same order, through postToMainThread(), so they run at a frame boundary.
//
// A job must not touch app objects; it hands what it made to its onDone.
// Jobs still queued when the process exits are dropped; the one running is
// allowed to finish.
void queueBackgroundWork(std::function<void()> work);

// Runs job() on the worker, then onDone() or onDone(result) on the main thread.
template <typename Job, typename Done>
void runInBackground(Job job, Done onDone) {
    using Result = std::invoke_result_t<Job&>;
    queueBackgroundWork([job = std::move(job), onDone = std::move(onDone)]() mutable {
        if constexpr (std::is_void_v<Result>) {
            job();
            postToMainThread(std::move(onDone));
        } else {
            auto result = std::make_shared<Result>(job());
            postToMainThread(
                [onDone = std::move(onDone), result]() mutable { onDone(std::move(*result)); });
        }
    });
}

}  // namespace platform
