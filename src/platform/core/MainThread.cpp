/*
 * Holds tasks posted from any thread in one list behind a mutex and runs them on the thread that
 * drains it. Both drains swap the list out under the lock and run the tasks unlocked, so a task
 * may itself post without deadlocking.
 */
#include "platform/core/MainThread.h"

#include <iterator>
#include <mutex>
#include <vector>

namespace platform {
namespace {

std::mutex& queueMutex() {
    static std::mutex m;
    return m;
}

std::vector<std::function<void()>>& queue() {
    static std::vector<std::function<void()>> q;
    return q;
}

}  // namespace

void postToMainThread(std::function<void()> task) {
    std::lock_guard lock(queueMutex());
    queue().push_back(std::move(task));
}

void drainMainThreadQueue() {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(queueMutex());
        ready.swap(queue());
    }
    for (auto& task : ready)
        task();
}

void drainMainThreadQueue(std::chrono::steady_clock::duration budget) {
    std::vector<std::function<void()>> ready;
    {
        std::lock_guard lock(queueMutex());
        ready.swap(queue());
    }
    const auto start = std::chrono::steady_clock::now();
    std::size_t done = 0;
    // The clock is read after each task, so at least one runs even on a zero budget. With 8 ms and
    // tasks of 5 ms each, two run and the rest wait.
    while (done < ready.size()) {
        ready[done++]();
        if (std::chrono::steady_clock::now() - start >= budget)
            break;
    }
    if (done == ready.size())
        return;
    // What is left goes first next time, ahead of what was posted meanwhile.
    std::lock_guard lock(queueMutex());
    auto& pending = queue();
    pending.insert(pending.begin(),
                   std::make_move_iterator(ready.begin() + static_cast<long>(done)),
                   std::make_move_iterator(ready.end()));
}

}  // namespace platform
