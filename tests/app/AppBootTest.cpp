// What the runner sets up before the first scene, for each way of running.
#include <gtest/gtest.h>

#include "App.h"
#include "platform/core/Time.h"
#include "support/Harness.h"
#include "support/TempDir.h"

namespace pomtik {
namespace {

TEST(AppBoot, TheClockIsSimulatedOnlyInAHeadlessRunThatDidNotAskForRealTime) {
    struct Case {
        const char* name;
        bool headless;
        bool realClock;
        bool simulated;
    };
    const Case cases[] = {
        {"headless", true, false, true},
        {"headless on the real clock", true, true, false},
        {"window", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir data;
        CommandLine cl;
        cl.headless = c.headless;
        cl.realClock = c.realClock;
        cl.width = 320;
        cl.height = 200;
        cl.dataDir = data.str();
        cl.assetsDir = test::buildAssetsFolder();
        // The opposite of what the run should end up with, so a boot that
        // leaves the clock alone is caught.
        platform::Time::setSimulated(!c.simulated);
        App app;
        ASSERT_EQ(app.boot(cl), 0);
        EXPECT_EQ(platform::Time::simulated(), c.simulated);
        app.shutdown();
    }
}

}  // namespace
}  // namespace pomtik
