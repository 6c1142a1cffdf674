#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Handle.h"

namespace platform {

class Object;
struct RoutineTask;

// A timed routine: a C++20 coroutine the engine resumes once per frame on the
// main thread. Write it as a function returning Routine and start it on an
// object with startRoutine(); it stops when that object is destroyed or
// deactivated, or when its handle is stopped. A job that ends elsewhere (a
// request, a download, a background job) is awaited through its Completion
// (Completion.h), never checked for in a loop of NextFrame().
//
//   Routine blink(Ref<Image> img) {
//       co_await Wait(0.5);
//       co_await NextFrame();
//       co_await otherRoutine();  // runs to its end first
//   }
//
// Two rules keep a routine's state whole under GCC 12, whose coroutines
// mishandle both forms they avoid:
//
// 1. What lives across a co_await is a local at the routine's top level, not
//    in a nested block (GCC 12 can lose a nested block's locals across a
//    suspension). A routine that must branch keeps its state above the
//    branch.
// 2. A lambda that a co_await expression takes, or that a routine awaited
//    in it takes as an argument, is named in a local before the co_await,
//    never written inside it: GCC 12 destroys the captures of a lambda made
//    in a co_await expression twice (a double free when a capture owns
//    memory). Other arguments there with a destructor (a std::function, a
//    string) are named the same way, to stay clear of it.
//
//   Routine showWhenOpen(std::shared_ptr<Gate> gate, std::function<void()> show) {
//       auto opened = [gate] { return gate->open; };  // rule 2
//       co_await WaitUntil(opened);
//       show();
//   }
class Routine {
  public:
    struct promise_type {
        RoutineTask* task = nullptr;
        std::coroutine_handle<> continuation;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    ~Routine();

    bool done() const { return !h_ || h_.done(); }
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

    // Awaiting a routine runs it inside the caller's task until it ends.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            return chain(parent, parent.promise().task);
        }
        void await_resume() const noexcept {}
        std::coroutine_handle<> chain(std::coroutine_handle<> parent, RoutineTask* task) noexcept;
    };
    Awaiter operator co_await() & noexcept { return {h_}; }
    Awaiter operator co_await() && noexcept { return {h_}; }

  private:
    Handle h_;
};

// The handle a started routine gives back. Copyable; stopping one that has
// ended or was stopped already does nothing.
class RoutineHandle {
  public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineTask> t) : task_(std::move(t)) {}
    void stop();
    bool running() const;
    explicit operator bool() const { return running(); }

  private:
    friend struct WaitForRoutine;
    std::shared_ptr<RoutineTask> task_;
};

// Waits; a routine always gives up at least the rest of the frame, so even
// Wait(0.01) at 60 frames a second lasts one frame.
struct Wait {
    double seconds;
    explicit Wait(double s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        park(h.promise().task);
    }
    void await_resume() const noexcept {}
    void park(RoutineTask* task) const noexcept;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        park(h.promise().task);
    }
    void await_resume() const noexcept {}
    void park(RoutineTask* task) const noexcept;
};

// Checks the condition once a frame and goes on the first frame it holds.
struct WaitUntil {
    std::function<bool()> condition;
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    bool await_ready() const { return condition(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) const noexcept {
        park(h.promise().task);
    }
    void await_resume() const noexcept {}
    void park(RoutineTask* task) const noexcept;
};

// Waits for a routine started separately (by its handle) to end.
struct WaitForRoutine : WaitUntil {
    explicit WaitForRoutine(RoutineHandle h) : WaitUntil([h] { return !h.running(); }) {}
};

// One started routine with the coroutine frame to resume next.
struct RoutineTask {
    std::coroutine_handle<> root;
    std::coroutine_handle<> leaf;  // the innermost awaited routine
    HandleId owner;
    double wakeAt = 0;
    uint64_t earliestFrame = 0;
    std::function<bool()> until;
    bool finished = false;
    void release();
    ~RoutineTask();
};

// Runs every started routine; owned by the frame loop.
class RoutineScheduler {
  public:
    static RoutineScheduler& instance();
    // Runs the routine at once up to its first wait, then once a frame.
    RoutineHandle start(Object& owner, Routine routine);
    // Resumes every routine whose wait is over; drops those whose owner is
    // gone or inactive.
    void tick();
    void stopAllOf(const Object& owner);
    void clear();
    size_t running() const { return tasks_.size(); }

  private:
    void resume(RoutineTask& task);
    std::vector<std::shared_ptr<RoutineTask>> tasks_;
    std::vector<std::shared_ptr<RoutineTask>> started_;
    bool ticking_ = false;
};

// Shorthand used by components.
RoutineHandle startRoutine(Object& owner, Routine routine);

}  // namespace platform
