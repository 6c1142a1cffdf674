#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "AppSession.h"

namespace pomtik::stress {

struct RunSettings {
    std::string program;     // the pomtik executable
    std::string workFolder;  // this run's data folder, dumps and output
    uint64_t seed = 1;
    int steps = 150;  // random inputs before the walk home
    ClockMode mode = ClockMode::Simulated;
};

struct RunResult {
    uint64_t seed = 0;
    bool failed = false;
    bool quitByApp = false;  // the app ended itself with status 0 (a way out was tapped)
    std::string failure;     // what went wrong, for the report
    std::string replayScript;
    std::string replayCommand;
    std::string output;                       // the program's last lines
    std::vector<std::string> scenesReached;   // in the order first reached
    std::map<std::string, int> stepsInScene;  // random inputs given in each scene
    int taps = 0, drags = 0, holds = 0, backs = 0;
};

// One seeded run: the app is started (its language and screen shape chosen by
// the seed), reaches home, takes `steps` random inputs chosen from what the
// dump shows, then is walked home with the back key and told to quit.
RunResult runOnce(const RunSettings& settings);

// Home, where the walk back ends (the back key there leaves the app).
bool isHome(const std::string& scene);

}  // namespace pomtik::stress
