#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "platform/core/MainThread.h"
#include "platform/core/Result.h"
#include "platform/core/Routine.h"

namespace platform {

// The end of a job that runs elsewhere (a transfer on the HTTP thread, an
// unpacking on the file worker, a clip decoding), as a routine awaits it:
//
//   auto fetched = download->finished();  // named before the co_await
//   Status got = co_await fetched;        // resumes the frame after it ends
//
// A Completer is the job's side and a Completion the waiter's. They share
// one outcome, stamped with the serial of the job it belongs to, in the way
// the media queues stamp their packets: a CompletionSource that starts a new
// job, or cancels the one running, moves the serial on, so the late end of
// the job before is dropped and never reaches whoever waits on the new one.
// A waiter on a job that was superseded or cancelled resumes with an Error of
// kind Cancelled rather than waiting for good.
//
// The job never resumes the routine itself: it only fills in the outcome,
// and the scheduler resumes the routine at its next tick if the routine is
// still there. A routine dropped while it waits (its object destroyed) takes
// nothing with it that the job still needs, and nothing resumes into it.
// Everything but Completer::post() is for the main thread.
template <typename T>
class Completion;
template <typename T>
class Completer;
template <typename T>
class CompletionSource;

namespace detail {
template <typename T>
struct CompletionState {
    std::uint64_t serial = 0;          // of the job whose end counts now
    std::optional<Result<T>> outcome;  // that job's, once it has ended
};
}  // namespace detail

template <typename T>
class [[nodiscard]] Completion {
  public:
    // The job has ended, or will never be delivered (superseded, cancelled).
    bool ready() const { return state_->serial != serial_ || state_->outcome.has_value(); }

    // The same completion, running `step` once a frame while it waits (a
    // progress bar reading its counter, a state machine moved on). `step`
    // is a lambda with captures: name it before the co_await.
    Completion eachFrame(std::function<void()> step) const {
        Completion copy = *this;
        copy.step_ = std::move(step);
        return copy;
    }

    bool await_ready() const { return ready(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const {
        WaitUntil(condition()).park(h.promise().task);
    }
    Result<T> await_resume() const {
        if (state_->serial != serial_)
            return Error{ErrorKind::Cancelled, "a newer job took its place"};
        return *state_->outcome;
    }

  private:
    friend class Completer<T>;
    Completion(std::shared_ptr<detail::CompletionState<T>> state, std::uint64_t serial)
        : state_(std::move(state)), serial_(serial) {}

    std::function<bool()> condition() const {
        return [state = state_, serial = serial_, step = step_] {
            const auto ended = [&] { return state->serial != serial || state->outcome; };
            if (!ended() && step)
                step();
            return static_cast<bool>(ended());
        };
    }

    std::shared_ptr<detail::CompletionState<T>> state_;
    std::uint64_t serial_;
    std::function<void()> step_;
};

template <typename T>
class Completer {
  public:
    // A job of its own, with nothing before it.
    Completer() : state_(std::make_shared<detail::CompletionState<T>>()) {}

    Completion<T> completion() const { return {state_, serial_}; }
    // Still waiting for its end, and still the job that counts.
    bool pending() const { return state_->serial == serial_ && !state_->outcome; }

    // The job's end. The first one counts; a later one, or any once the job
    // was superseded or cancelled, is dropped.
    void complete(Result<T> outcome) const {
        if (pending())
            state_->outcome.emplace(std::move(outcome));
    }
    // The same from any thread: delivered at the next frame boundary. A
    // worker that posts its last completer with std::move() keeps no share
    // of the outcome, which then goes on the main thread.
    void post(Result<T> outcome) const& { Completer(*this).deliverLater(std::move(outcome)); }
    void post(Result<T> outcome) && { std::move(*this).deliverLater(std::move(outcome)); }

  private:
    friend class CompletionSource<T>;
    Completer(std::shared_ptr<detail::CompletionState<T>> state, std::uint64_t serial)
        : state_(std::move(state)), serial_(serial) {}

    void deliverLater(Result<T> outcome) && {
        postToMainThread([self = std::move(*this), outcome = std::move(outcome)]() mutable {
            self.complete(std::move(outcome));
        });
    }

    std::shared_ptr<detail::CompletionState<T>> state_;
    std::uint64_t serial_ = 0;
};

// Hands out the completers of a series of jobs of which only the latest
// counts: a request made again, a job that may be called off.
template <typename T>
class CompletionSource {
  public:
    // The next job; the one before it is superseded.
    Completer<T> next() {
        moveOn();
        return {state_, state_->serial};
    }
    // Calls off the job that counts now: its waiter resumes with Cancelled,
    // and its end, when it comes, is dropped.
    void cancel() { moveOn(); }

  private:
    void moveOn() {
        ++state_->serial;
        state_->outcome.reset();
    }
    std::shared_ptr<detail::CompletionState<T>> state_ =
        std::make_shared<detail::CompletionState<T>>();
};

}  // namespace platform
