#include "platform/core/FrameLoop.h"

#include <vector>

#include "platform/core/ClockPolicy.h"
#include "platform/core/Input.h"
#include "platform/core/MainThread.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace platform {
namespace {

struct LoopState {
    double accumulator = 0;
    int stepsLastFrame = 0;
    std::vector<std::function<void()>> frameHooks;
    std::vector<std::function<void()>> fixedHooks;
};

LoopState& loop() {
    static LoopState s;
    return s;
}

void forEachRoot(void (Object::*pass)()) {
    SceneManager::instance().runPass(pass);
}

}  // namespace

void FrameLoop::frame(double dt) {
    auto& s = loop();
    Time::beginFrame(dt);
    // Half a frame for work handed back by other threads, unless frames
    // wait for the work they show.
    if (ClockPolicy::app().waitsForWork())
        drainMainThreadQueue();
    else
        drainMainThreadQueue(std::chrono::milliseconds(8));
    for (size_t i = 0; i < s.frameHooks.size(); ++i)
        s.frameHooks[i]();

    // Fixed steps due by now. A tiny tolerance keeps 1/60 s frames from
    // losing a step to rounding.
    s.accumulator += dt;
    s.stepsLastFrame = 0;
    constexpr double kTolerance = 1e-9;
    while (s.accumulator + kTolerance >= Time::fixedDeltaTime) {
        if (s.stepsLastFrame == Time::maxFixedStepsPerFrame) {
            s.accumulator = 0;  // too far behind: drop the rest rather than spiral
            break;
        }
        s.accumulator -= Time::fixedDeltaTime;
        Time::setFixedTime(Time::fixedTime() + Time::fixedDeltaTime);
        Input::beginFixedStep();
        forEachRoot(&Object::runFixedUpdate);
        for (size_t i = 0; i < s.fixedHooks.size(); ++i)
            s.fixedHooks[i]();
        Input::endFixedStep();
        ++s.stepsLastFrame;
    }

    forEachRoot(&Object::runUpdate);
    RoutineScheduler::instance().tick();
    forEachRoot(&Object::runLateUpdate);
    SceneManager::instance().endOfFrame();
}

void FrameLoop::addFrameHook(std::function<void()> hook) {
    loop().frameHooks.push_back(std::move(hook));
}

void FrameLoop::addFixedStepHook(std::function<void()> hook) {
    loop().fixedHooks.push_back(std::move(hook));
}

int FrameLoop::fixedStepsLastFrame() {
    return loop().stepsLastFrame;
}

void FrameLoop::reset() {
    RoutineScheduler::instance().clear();
    SceneManager::instance().reset();
    // This also drops the registered hooks, so they must be added again after a reset.
    loop() = LoopState{};
    Time::reset();
    Input::reset();
    drainMainThreadQueue();
}

}  // namespace platform
