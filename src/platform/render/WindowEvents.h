#pragma once
#include <cstdint>
#include <map>
#include <utility>

union SDL_Event;

namespace platform {

// SDL numbers fingers per touch device with ids that can be large and repeat
// across devices. The app sees small ids from 1 up (0 is the mouse), each
// held while its finger is down and free for the next finger afterwards.
class FingerIds {
  public:
    using Device = std::int64_t;  // SDL_TouchID
    using Finger = std::int64_t;  // SDL_FingerID

    int down(Device device, Finger finger);
    // 0 for a finger that never went down in the window.
    int find(Device device, Finger finger) const;
    // Frees the finger's id and returns it; 0 when it was not down.
    int up(Device device, Finger finger);

  private:
    std::map<std::pair<Device, Finger>, int> held_;
};

// The window's events become the frame's input: the mouse is touch 0, fingers
// get their own ids, Escape and the Android back key are the back key, and a
// resized window tells the renderer its new size. Positions are in drawable
// pixels, which on a high-density screen are finer than the window's points
// the mouse reports in. One per window, as its fingers are held across frames.
class WindowEvents {
  public:
    // Takes every event waiting; false once the window was asked to close.
    bool pump();
    // For a run without a window: whether the system asked the program to
    // end (SIGTERM, Ctrl-C), leaving every other event where it is.
    static bool quitAsked();
    // One event; false when it asks the window to close.
    bool handle(const SDL_Event& e);

  private:
    FingerIds fingers_;
    // Whether the system's text input is on; unknown before the first pump
    // (a desktop starts with it on).
    int textOn_ = -1;
};

}  // namespace platform
