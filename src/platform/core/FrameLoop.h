#pragma once
#include <functional>

namespace platform {

// One frame of the app, in a fixed order: platform services polled, fixed
// steps due (0.02 s each, catching up after a slow frame up to a cap), Update,
// routines, LateUpdate (animators and tweens), destruction and scene changes.
// Input is gathered before and rendering happens after, by the backend.
class FrameLoop {
  public:
    // Runs one frame that advanced the clock by `dt` seconds.
    static void frame(double dt);

    // Services that need a turn every frame (HTTP polling) or at every fixed
    // step (the physics world). Hooks live until the loop is reset.
    static void addFrameHook(std::function<void()> hook);
    static void addFixedStepHook(std::function<void()> hook);
    static int fixedStepsLastFrame();

    // Back to a fresh state: no objects, no scenes, clock at zero.
    static void reset();
};

}  // namespace platform
