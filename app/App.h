#pragma once
#include <string>

#include "CommandLine.h"

namespace pomtik {

// Brings the platform up as the command line asks (window or headless),
// opens the first scene and runs frames until the app quits.
class App {
  public:
    // Returns the process exit status: 0 on a normal quit, 1 when the
    // platform cannot start, 2 when the automation script fails.
    int run(const CommandLine& cl);

    // Where the packaged resources are: assets/ next to the executable.
    static std::string assetsFolder();
};

}  // namespace pomtik
