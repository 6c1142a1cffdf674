#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/core/Completion.h"
#include "platform/core/MainThread.h"
#include "platform/core/Result.h"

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

namespace detail {
template <typename R>
struct JobValue {
    using type = R;
};
template <typename T>
struct JobValue<Result<T>> {
    using type = T;
};
}  // namespace detail

// Runs job() on the worker and hands back its end for a routine to await:
// what the job returns (a value, a Result, or nothing), as a Result. A job
// that throws ends as an Error of kind Io with the exception's text, so no
// waiter is left waiting for good.
template <typename Job>
Completion<typename detail::JobValue<std::invoke_result_t<Job&>>::type> startInBackground(
    Job job, WorkLane lane = WorkLane::Files) {
    using Returned = std::invoke_result_t<Job&>;
    Completer<typename detail::JobValue<Returned>::type> done;
    queueBackgroundWork(
        [job = std::move(job), done]() mutable {
            try {
                if constexpr (std::is_void_v<Returned>) {
                    job();
                    std::move(done).post({});
                } else {
                    std::move(done).post(job());
                }
            } catch (const std::exception& e) {
                std::move(done).post(
                    Error{ErrorKind::Io, std::string("background job failed: ") + e.what()});
            } catch (...) {
                std::move(done).post(Error{ErrorKind::Io, "background job failed"});
            }
        },
        lane);
    return done.completion();
}

}  // namespace platform
