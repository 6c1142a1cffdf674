#include "platform/core/Routine.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Services.h"
#include "platform/core/Time.h"

namespace platform {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        // Back to the routine that awaited this one, within the same resume.
        if (p.task)
            p.task->leaf = p.continuation;
        // Returning the handle makes the parent run next. The leaf is moved first, so that a wait
        // the parent then reaches is resumed in the parent and not in the ended child.
        return p.continuation;
    }
    if (p.task)
        p.task->finished = true;
    // Nothing is left to run, so control returns to whoever called resume(). The frame stays
    // suspended at its end until release() destroys it.
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // An escaping exception ends the routine; the app keeps running.
    try {
        throw;
    } catch (const std::exception& e) {
        logLine(LogLevel::error, "routines",
                std::string("routine ended by exception: ") + e.what());
    } catch (...) {
        logLine(LogLevel::error, "routines", "routine ended by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_)
            h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_)
        h_.destroy();
}

std::coroutine_handle<> Routine::Awaiter::chain(std::coroutine_handle<> parent,
                                                RoutineTask* task) noexcept {
    // The child inherits the task, so waits inside it park the same task that the scheduler
    // checks.
    child.promise().continuation = parent;
    child.promise().task = task;
    if (task)
        task->leaf = child;
    return child;
}

namespace {
void parkUntil(RoutineTask* task, double wakeAt, std::function<bool()> until) {
    if (!task)
        return;
    task->wakeAt = wakeAt;
    // Parking in frame 10 gives 11, so even a wait of zero seconds cannot resume in the same
    // frame.
    task->earliestFrame = Time::frameCount() + 1;
    task->until = std::move(until);
}
}  // namespace

void Wait::park(RoutineTask* task) const noexcept {
    parkUntil(task, Time::time() + seconds, {});
}
void NextFrame::park(RoutineTask* task) const noexcept {
    parkUntil(task, 0, {});
}
void WaitUntil::park(RoutineTask* task) const noexcept {
    parkUntil(task, 0, condition);
}

void RoutineTask::release() {
    // The condition it waits on holds copies of what its lambda captured:
    // they are the routine's state as much as its locals, and go with them.
    until = nullptr;
    if (root)
        root.destroy();
    root = {};
    leaf = {};
}

RoutineTask::~RoutineTask() {
    release();
}

void RoutineHandle::stop() {
    // The frame is left alone here, since a routine may stop itself while it is running; it then
    // runs on to its next wait.
    if (task_)
        task_->finished = true;
}

bool RoutineHandle::running() const {
    return task_ && !task_->finished;
}

RoutineScheduler& RoutineScheduler::instance() {
    return singleton<RoutineScheduler>();
}

RoutineHandle RoutineScheduler::start(Object& owner, Routine routine) {
    auto task = std::make_shared<RoutineTask>();
    auto h = routine.release();
    if (!h) {
        task->finished = true;
        return RoutineHandle(task);
    }
    h.promise().task = task.get();
    task->root = h;
    task->leaf = h;
    task->owner = owner.handleId();
    // A routine that ends before its first wait is finished here and never enters a list.
    resume(*task);
    if (!task->finished)
        (ticking_ ? started_ : tasks_).push_back(task);
    return RoutineHandle(task);
}

void RoutineScheduler::resume(RoutineTask& task) {
    // Must come before the resume, because the routine may set a new condition while it runs.
    task.until = nullptr;
    task.leaf.resume();
}

void RoutineScheduler::tick() {
    ticking_ = true;
    const double now = Time::time();
    const uint64_t frame = Time::frameCount();
    for (size_t i = 0; i < tasks_.size(); ++i) {
        // Nothing leaves tasks_ before the loop ends (routines started now
        // wait in started_), so the list keeps the task alive while it runs.
        RoutineTask* task = tasks_[i].get();
        if (task->finished)
            continue;
        auto* owner = static_cast<Object*>(HandleTable::instance().resolve(task->owner));
        if (!owner || owner->destroyed() || !owner->activeInHierarchy()) {
            task->finished = true;
            continue;
        }
        if (frame < task->earliestFrame || now < task->wakeAt)
            continue;
        // Conditions are called only after the frame and time checks pass, and only while the
        // owner is active.
        if (task->until && !task->until())
            continue;
        resume(*task);
    }
    ticking_ = false;
    // Free the coroutine frames of ended routines now, even while handles to
    // them are still held, so their locals go with them.
    std::erase_if(tasks_, [](const auto& t) {
        if (!t->finished)
            return false;
        t->release();
        return true;
    });
    for (auto& t : started_)
        if (!t->finished)
            tasks_.push_back(std::move(t));
    started_.clear();
}

void RoutineScheduler::stopAllOf(const Object& owner) {
    for (auto& t : tasks_)
        if (t->owner == owner.handleId())
            t->finished = true;
    // Routines started during the current tick are still in this list, so both need marking.
    for (auto& t : started_)
        if (t->owner == owner.handleId())
            t->finished = true;
}

void RoutineScheduler::clear() {
    for (auto& t : tasks_) {
        t->finished = true;
        t->release();
    }
    tasks_.clear();
    started_.clear();
}

RoutineHandle startRoutine(Object& owner, Routine routine) {
    return RoutineScheduler::instance().start(owner, std::move(routine));
}

}  // namespace platform
