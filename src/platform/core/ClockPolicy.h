#pragma once

namespace platform {

// What work that may fall behind the app's clock does about it, asked by the
// work itself (a video surface, a picture made at a new size) rather than
// which clock runs.
//
// On a simulated clock every frame is given 1/60 s however long it took, so
// a frame waits for the work it shows, and a headless run is the same on any
// machine. On the real clock nothing waits: work not done yet shows later,
// and sound, which the mixer plays in real time, keeps in step with it.
class ClockPolicy {
  public:
    virtual ~ClockPolicy() = default;
    // Whether a frame waits for work it shows (a decoder's picture, a raster
    // at a new size) instead of showing what it has meanwhile.
    virtual bool waitsForWork() const = 0;
    // Whether sound played in real time stays in step with the clock.
    virtual bool soundKeepsTime() const = 0;

    static const ClockPolicy& simulated();
    static const ClockPolicy& real();
    // The policy of the app's clock, as the runner set it (Time).
    static const ClockPolicy& app();
};

}  // namespace platform
