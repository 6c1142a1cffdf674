#pragma once
#include <cstdint>

namespace platform {

// The app's clock, advanced by the frame loop. Windowed runs feed it real
// elapsed time; headless runs feed 1/60 s per frame.
class Time {
  public:
    static constexpr double fixedDeltaTime = 0.02;
    // Catch-up limit: a very slow frame runs at most this many fixed steps.
    static constexpr int maxFixedStepsPerFrame = 10;

    static double time();          // seconds since start, at the start of this frame
    static double deltaTime();     // seconds since the previous frame
    static double fixedTime();     // time of the fixed step running or last run
    static uint64_t frameCount();  // frames begun so far

    // Used by the frame loop.
    static void beginFrame(double dt);
    static void setFixedTime(double t);
    static void reset();
};

}  // namespace platform
