#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stress/AppSession.h"

namespace pomtik::test {

// One step of a journey driven through a session: the commands and a dump;
// a failure (with the program's last output) when the app did not get
// through them.
inline bool stepped(stress::AppSession& app, const std::vector<std::string>& commands,
                    double seconds = 30) {
    const auto outcome = app.step(commands, seconds);
    EXPECT_EQ(outcome, stress::AppSession::Outcome::Ok) << app.ending() << "\n"
                                                        << app.outputTail(40);
    return outcome == stress::AppSession::Outcome::Ok;
}

// A place on home, tapped until its scene opens: home takes no tap during
// its opening zoom or a glide, and nothing on screen says when those end, so
// a tap that was not taken is given again.
inline bool tapUntilScene(stress::AppSession& app, const std::string& name,
                          const std::string& scene) {
    for (int tries = 0; tries < 20; ++tries) {
        if (!stepped(app,
                     {"until-hidden LoadingOverlay/Panel 30", "until-shown " + name + " 30",
                      "tap " + name, "wait 2"},
                     3))
            return false;
        if (app.scene() == scene)
            return true;
    }
    ADD_FAILURE() << name << " never led to " << scene;
    return false;
}

}  // namespace pomtik::test
