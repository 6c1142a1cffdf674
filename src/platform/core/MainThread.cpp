/*
 * Keeps a mutex-guarded list of tasks that other threads extend and a drain empties.
 */
#include "platform/core/MainThread.h"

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
        // Taking the list by swap lets the tasks run without the lock, so a task may post another
        // without a deadlock.
        ready.swap(queue());
    }
    for (auto& task : ready)
        task();
}

}  // namespace platform
