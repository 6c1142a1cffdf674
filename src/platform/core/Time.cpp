#include "platform/core/Time.h"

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
    clock() = Clock{};
}

}  // namespace platform
