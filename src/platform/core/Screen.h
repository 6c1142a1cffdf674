#pragma once

namespace platform {

// The drawable area in pixels, as the app sees it. (Keeping the screen awake
// is the device's: Device::setSleepTimeout.)
class Screen {
  public:
    static int width();
    static int height();
    static void setSize(int w, int h);  // set by the window or headless backend
};

}  // namespace platform
