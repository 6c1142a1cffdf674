#pragma once
#include <chrono>
#include <cstdint>

namespace platform {

// The app's clock, advanced by the frame loop by what each frame is given.
//
// A simulated clock counts frames: the runner gives every frame 1/60 s
// however long it took, so a headless run is the same on any machine. Work
// that would otherwise fall behind the clock (a video's decoder) is then
// waited for. A real clock follows elapsed time, as a window does. The runner
// says which; until it does (tests, tools driving frames by hand) the clock
// is simulated.
class Time {
  public:
    static constexpr double fixedDeltaTime = 0.02;
    // Catch-up limit: a very slow frame runs at most this many fixed steps.
    static constexpr int maxFixedStepsPerFrame = 10;

    static double time();          // seconds since start, at the start of this frame
    static double deltaTime();     // seconds since the previous frame
    static double fixedTime();     // time of the fixed step running or last run
    static uint64_t frameCount();  // frames begun so far

    static bool simulated();
    static void setSimulated(bool simulated);

    // Used by the frame loop. Resetting brings back a fresh simulated clock.
    static void beginFrame(double dt);
    static void setFixedTime(double t);
    static void reset();
};

// Holds a loop that nothing else paces (a headless run on the real clock has
// no display to wait for) to a frame rate: endFrame() sleeps out what is left
// of the frame. A frame that ran late is not made up for with a rush of
// short ones; the next frame simply starts then.
class FramePacer {
  public:
    explicit FramePacer(double framesPerSecond);
    void endFrame();
    // Something else waited out this frame (a present that waits for the
    // display): the next frame is counted from now.
    void restart();

  private:
    std::chrono::steady_clock::duration period_;
    std::chrono::steady_clock::time_point frameEnd_;
};

}  // namespace platform
