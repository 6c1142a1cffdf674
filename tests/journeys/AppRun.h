#pragma once
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace pomtik::test {

// One headless run of the real program with an automation script, in a fresh
// data folder unless the test brings its own. Its log is verbose, so a
// journey sees every line the run wrote.
struct AppRun {
    int status = -1;
    std::string output;  // standard output and error together
};

AppRun runApp(const std::string& script, const std::vector<std::string>& extraArgs,
              const std::string& dataDir);

// The same, started in the background with its output in dataDir/app.log;
// the caller ends it (a signal) and reaps it with finishApp(). The pid, or -1.
int startApp(const std::string& script, const std::vector<std::string>& extraArgs,
             const std::string& dataDir);
// Waits for a started run to end; its exit status, or -1 when a signal ended it.
int finishApp(int pid);

// The same in a real window on a virtual X display (xvfb-run), on the real
// clock. Status -1 when there is no xvfb-run on this machine.
AppRun runAppInWindow(const std::string& script, const std::string& dataDir);

// Where journeys keep their screenshots and dumps: in the build tree, so a
// person can look at them after the run.
std::string artefactPath(const std::string& name);

}  // namespace pomtik::test
