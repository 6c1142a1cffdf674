// The app in a real window on the real clock: the path a child's start takes
// on a desktop, with scene art made in the background while frames go on.
#include <gtest/gtest.h>

#include <filesystem>

#include "journeys/AppRun.h"

namespace pomtik::test {
namespace {

TEST(WindowJourney, StartsInAWindowAndQuitsFromHome) {
    TempDir data;
    std::string shot = artefactPath("window_home.png");
    std::filesystem::remove(shot);
    AppRun run = runAppInWindow(
        "until-scene HomeScene 30\n"
        "wait 1\n"
        "screenshot " +
            shot +
            "\n"
            "tap Library\n"
            "until-scene LibraryScene 10\n"
            "key back\n"
            "until-scene HomeScene 10\n"
            "wait 1.5\n"
            "key back\n"
            "wait 5\n",
        data.str());
    if (run.status == -1 && run.output.empty())
        GTEST_SKIP() << "no xvfb-run here";
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_NE(run.output.find("AN_QuitHelper"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace pomtik::test
