/*
 * Runs queued jobs on two worker threads, one per lane, both started by the first call to
 * queueBackgroundWork. A job moves from the caller into its lane's deque, and the worker takes it
 * out under the lock but runs it after letting go, so queueing does not wait for a running job. At
 * exit the destructor of each static worker raises the stop flag and joins its thread.
 */
#include "platform/io/BackgroundWork.h"

#include <SDL.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/core/Log.h"

namespace platform {
namespace {

class Worker {
  public:
    Worker() : thread_([this] { run(); }) {}

    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void queue(std::function<void()> work) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(work));
        }
        wake_.notify_one();
    }

  private:
    void run() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                // The condition is tested before sleeping, so a job queued before the thread first
                // gets here is not missed.
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (stopping_) {
                    // SDL frees a thread's error text itself only in threads
                    // it started; art that failed to load here left one.
                    SDL_TLSCleanup();
                    return;
                }
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // An exception that left the thread function would end the whole process; caught here,
            // it costs one job and the lane goes on.
            try {
                job();
            } catch (const std::exception& e) {
                logLine(LogLevel::error, "background",
                        std::string("Background job failed: ") + e.what());
            } catch (...) {
                logLine(LogLevel::error, "background", "Background job failed");
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::thread thread_;  // last: starts only once the members above exist
};

}  // namespace

void queueBackgroundWork(std::function<void()> work, WorkLane lane) {
    static Worker files;
    static Worker pictures;
    (lane == WorkLane::Pictures ? pictures : files).queue(std::move(work));
}

}  // namespace platform
