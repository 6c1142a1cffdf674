#include "platform/core/Time.h"

#include <thread>

namespace platform {
namespace {

struct Clock {
    double time = 0;
    double delta = 0;
    double fixedTime = 0;
    uint64_t frames = 0;
    bool simulated = true;
};

Clock& clock() {
    static Clock c;
    return c;
}

}  // namespace

double Time::time() {
    return clock().time;
}
double Time::deltaTime() {
    return clock().delta;
}
double Time::fixedTime() {
    return clock().fixedTime;
}
uint64_t Time::frameCount() {
    return clock().frames;
}

bool Time::simulated() {
    return clock().simulated;
}
void Time::setSimulated(bool simulated) {
    clock().simulated = simulated;
}

void Time::beginFrame(double dt) {
    auto& c = clock();
    c.delta = dt;
    c.time += dt;
    ++c.frames;
}

void Time::setFixedTime(double t) {
    clock().fixedTime = t;
}
void Time::reset() {
    // Also puts the simulated flag back to true.
    clock() = Clock{};
}

FramePacer::FramePacer(double framesPerSecond)
    : period_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(1 / framesPerSecond))),
      frameEnd_(std::chrono::steady_clock::now() + period_) {}

void FramePacer::endFrame() {
    auto now = std::chrono::steady_clock::now();
    if (now < frameEnd_) {
        std::this_thread::sleep_until(frameEnd_);
        // Steps from the planned end, not from the wake-up time, so oversleeping does not add up:
        // with a 16 ms period, ends planned at 16 and 32 stay there even if the first sleep wakes
        // at 17.
        frameEnd_ += period_;
    } else {
        frameEnd_ = now + period_;
    }
}

void FramePacer::restart() {
    frameEnd_ = std::chrono::steady_clock::now() + period_;
}

}  // namespace platform
