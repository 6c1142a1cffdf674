#pragma once

namespace platform {

// The drawable area in pixels and the never-sleep setting, as the app sees them.
class Screen {
  public:
    static constexpr int NeverSleep = -1;
    static int width();
    static int height();
    static void setSize(int w, int h);  // set by the window or headless backend
    static int sleepTimeout();
    static void setSleepTimeout(int value);
};

}  // namespace platform
