#pragma once
#include <chrono>
#include <string>

#include "Automation.h"
#include "CommandLine.h"
#include "platform/render/WindowEvents.h"

namespace pomtik {

// Brings the platform up as the command line asks (window or headless),
// opens the first scene and runs frames until the app quits.
class App {
  public:
    // Returns the process exit status: 0 on a normal quit, 1 when the
    // platform cannot start, 2 when the automation script fails.
    int run(const CommandLine& cl);

    // The phases of run(), in order. boot() returns 0 when the platform is
    // up, else the exit status (and leaves nothing to shut down); loop()
    // returns the exit status; shutdown() follows a boot that returned 0.
    int boot(const CommandLine& cl);
    void loadFirstScene();
    int loop();
    void shutdown();

    // Where the packaged resources are: assets/ next to the executable.
    static std::string assetsFolder();

  private:
    enum class Step { Continue, Quit, Failed };

    bool loadScript();
    void openData();
    void configureDevice();
    bool findResources();
    bool openPlatform();

    Step frame();
    Step scriptBeforeFrame();
    void beat();
    double nextDelta();

    CommandLine cl_;
    Automation script_;
    bool scripted_ = false;
    bool presented_ = false;  // whether the last frame sent anything to the display
    platform::WindowEvents windowEvents_;
    std::chrono::steady_clock::time_point lastFrame_;
    int heartbeat_ = -1;
    unsigned long long frames_ = 0;
};

}  // namespace pomtik
