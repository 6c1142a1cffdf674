// What the runner sets up before the first scene, for each way of running.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "App.h"
#include "CommandLine.h"
#include "platform/core/Screen.h"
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

// A phone's margins tried on the desktop reach the screen that every
// canvas anchors to; without the option a run has none, whatever was set
// before.
TEST(AppBoot, TheSafeAreaOnTheCommandLineIsTheScreens) {
    struct Case {
        std::vector<std::string> args;
        platform::Screen::Insets insets;
    };
    const Case cases[] = {
        {{"--safe-area", "48,10,60,24"}, {.left = 48, .top = 10, .right = 60, .bottom = 24}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "none" : c.args[1]);
        test::TempDir data;
        std::vector<std::string> args = {"--headless",
                                         "--size",
                                         "320x200",
                                         "--data-dir",
                                         data.str(),
                                         "--assets",
                                         test::buildAssetsFolder()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        std::string error;
        const auto cl = CommandLine::parse(args, error);
        ASSERT_TRUE(cl) << error;
        platform::Screen::setSafeInsets({.left = 5, .top = 5, .right = 5, .bottom = 5});
        App app;
        ASSERT_EQ(app.boot(*cl), 0);
        EXPECT_EQ(platform::Screen::safeInsets(), c.insets);
        app.shutdown();
    }
    platform::Screen::setSafeInsets({});
}

TEST(AppBoot, ASafeAreaThatIsNotFourMarginsInsideTheScreenIsRefusedSayingSo) {
    // The size may come after the margins it has to leave room for.
    const std::vector<std::string> bad[] = {
        {"--safe-area", "48,0,48"},
        {"--safe-area", "48,0,48,24,1"},
        {"--safe-area", "48,-1,48,24"},
        {"--safe-area", "48,a,48,24"},
        {"--safe-area", "48 0 48 24"},
        {"--safe-area", ""},
        {"--safe-area", "48,0,48,24.5"},
        {"--safe-area", "160,0,160,0", "--size", "320x200"},
        {"--size", "320x200", "--safe-area", "0,100,0,100"},
    };
    for (const auto& args : bad) {
        const std::string& value = args[0] == "--safe-area" ? args[1] : args[3];
        SCOPED_TRACE(value);
        std::string error;
        EXPECT_FALSE(CommandLine::parse(args, error));
        EXPECT_NE(error.find("--safe-area wants L,T,R,B"), std::string::npos) << error;
        EXPECT_NE(error.find("got " + value), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(CommandLine::parse({"--safe-area"}, error));
    EXPECT_EQ(error, "--safe-area needs a value");
}

}  // namespace
}  // namespace pomtik
