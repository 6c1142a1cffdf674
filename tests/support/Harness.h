#pragma once
#include <set>
#include <string>

#include "platform/core/Screen.h"
#include "support/TempDir.h"

namespace pomtik::test {

// Boots the platform the way a headless run does, for tests: offscreen
// renderer, simulated clock, a temporary data folder and preference file,
// device facts pinned (language, free space, network), packaged resources
// from the build tree. Everything is torn down with the harness. A test
// starts with a fresh process's services; a fixture that boots more than
// once in a test runs platform::resetServices() before each boot.
class Harness {
  public:
    struct Options {
        int width = 1280;
        int height = 800;
        std::string systemLanguage = "en_US";
        long freeMb = 10000;
        bool offline = false;
        // What a phone's rounded corners and notch take, in pixels.
        platform::Screen::Insets safeInsets{};
    };
    Harness();
    explicit Harness(Options options);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // Runs frames of 1/60 s: input dispatch, frame, render.
    void frames(int n);
    void seconds(double s);
    // A tap (down, then up a frame later) at a screen point or on a named object.
    void tap(float x, float y);
    bool tap(const std::string& objectName);

    const TempDir& dataDir() const { return data_; }
    std::string prefsPath() const { return data_.file("prefs.sqlite"); }
    // What the data folder holds besides the preference store, hidden names included.
    std::set<std::string> dataFolderNames() const;

  private:
    void step();
    TempDir data_;
};

// The packaged resources as the build installs them next to the binary.
std::string buildAssetsFolder();

}  // namespace pomtik::test
