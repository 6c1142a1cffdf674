#pragma once

namespace platform {

// The drawable area in pixels, as the app sees it. (Keeping the screen awake
// is the device's: Device::setSleepTimeout.)
class Screen {
  public:
    static int width();
    static int height();
    static void setSize(int w, int h);  // set by the window or headless backend

    // The margins of the drawable area that a device's rounded corners, notch
    // or gesture bar take, in pixels. Backdrops run under them; controls and
    // texts stay inside. A desktop window has none.
    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Insets&) const = default;
    };
    static Insets safeInsets();
    static void setSafeInsets(Insets insets);  // set by the window backend, or a test
};

}  // namespace platform
