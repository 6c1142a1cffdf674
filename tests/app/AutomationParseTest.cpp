// The script is read whole before the app runs a frame of it, so a typo at
// the end of a long journey fails at once and names its line.
#include <gtest/gtest.h>

#include "Automation.h"

namespace pomtik {
namespace {

TEST(AutomationParse, AcceptsEveryCommandOfTheFormat) {
    Automation a;
    EXPECT_TRUE(
        a.parse("# a comment\n"
                "\n"
                "wait 0.5\n"
                "frames 3\n"
                "tap Videos\n"
                "tap 640 400\n"
                "drag Slider to 900 400 0.5\n"
                "drag 10 20 to 30 40\n"
                "press Lock\n"
                "release Lock\n"
                "press 640 400\n"
                "release 640 400\n"
                "key back\n"
                "key erase\n"
                "type Grandma Rosa\n"
                "  type  two spaces kept\n"
                "until-scene HomeScene\n"
                "until-scene HomeScene 12\n"
                "screenshot out.png\n"
                "dump out.json\n"
                "quit\n"))
        << a.error();
}

TEST(AutomationParse, RefusesMistakesNamingTheirLine) {
    const char* bad[] = {
        "wait",
        "wait soon",
        "wait -1",
        "frames 1.5",
        "tap",
        "drag Slider 900 400",
        "drag Slider to 900",
        "press",
        "key front",
        "type",
        "type ",
        "until-scene",
        "until-scene Home x",
        "screenshot",
        "dump",
        "jump 3",
        // A number that is not finite would make the run endless.
        "wait nan",
        "wait inf",
        "frames inf",
        "until-scene HomeScene inf",
        "until-scene HomeScene nan",
        "drag 1 1 to 2 2 inf",
        "tap nan 3",
        // Nor may a wait outlast a day.
        "wait 1e300",
        "wait 86400.5",
        "frames 5184001",
        "until-scene HomeScene 1e9",
        "drag 1 1 to 2 2 86401",
    };
    for (const char* line : bad) {
        Automation a;
        EXPECT_FALSE(a.parse(std::string("frames 1\n") + line + "\n")) << line;
        EXPECT_NE(a.error().find("line 2"), std::string::npos) << line << ": " << a.error();
    }
}

TEST(AutomationParse, ADayIsTheLongestWait) {
    Automation a;
    EXPECT_TRUE(
        a.parse("wait 86400\nframes 5184000\nuntil-scene HomeScene 86400\n"
                "drag 1 1 to 2 2 86400\n"))
        << a.error();
}

// Whatever part of the line is wrong, the message quotes at most 200
// characters of it.
TEST(AutomationParse, EveryErrorQuotesAtMostTwoHundredCharactersOfItsLine) {
    const std::string huge(10'000'000, 'w');
    const std::string lines[] = {
        huge,
        "wait " + std::string(10'000'000, '1') + "x",
        "tap " + huge + " " + huge + " " + huge,
        "drag " + huge + " to " + huge,
        "key " + huge,
        "until-scene " + huge + " " + huge,
        "screenshot " + huge + " two three",
        "quit " + huge,
    };
    for (const std::string& line : lines) {
        Automation a;
        EXPECT_FALSE(a.parse(line + "\n"));
        EXPECT_NE(a.error().find("line 1"), std::string::npos) << a.error().substr(0, 300);
        EXPECT_LT(a.error().size(), 300u) << a.error().substr(0, 300);
    }
}

TEST(AutomationParse, AnErrorQuotesALongLineShortAndAFolderIsNoScript) {
    Automation a;
    EXPECT_FALSE(a.parse("wait " + std::string(10'000'000, '1') + "x\n"));
    EXPECT_NE(a.error().find("line 1"), std::string::npos);
    EXPECT_LT(a.error().size(), 400u);

    Automation folder;
    EXPECT_FALSE(folder.load(POMTIK_SOURCE_DIR));
    EXPECT_NE(folder.error().find("cannot read script"), std::string::npos) << folder.error();
}

}  // namespace
}  // namespace pomtik
