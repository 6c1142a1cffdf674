// The automation script as a test author meets it: mistakes end the run at
// once with the line named, and a dump describes what is on screen.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "journeys/AppRun.h"

namespace pomtik::test {
namespace {

TEST(AutomationJourney, FailingScriptsExitNonZeroNamingTheLine) {
    struct Case {
        const char* script;
        const char* message;
    };
    const Case cases[] = {
        {"frames 2\nwiggle 3\n", "line 2"},         // unknown command, refused before running
        {"frames 2\ntap NoSuchThing\n", "line 2"},  // nothing to tap
        {"until-scene PuzzleScene 1\n", "not reached in 1 s"},  // timeout
        {"wait soon\n", "line 1"},
    };
    for (const auto& c : cases) {
        TempDir data;
        AppRun run = runApp(c.script, {}, data.str());
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.script << run.output;
    }
}

TEST(AutomationJourney, DumpDescribesTheSceneAndItsObjects) {
    TempDir data;
    std::string dump = data.file("home.json");
    AppRun run = runApp("until-scene HomeScene 15\ndump " + dump + "\n", {}, data.str());
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(dump);
    auto j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    EXPECT_EQ(j["scene"], "HomeScene");
    EXPECT_GT(j["time"].get<double>(), 3.0);
    bool sawPlace = false;
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& objects) {
        for (const auto& o : objects) {
            for (const char* field : {"name", "type", "active", "text", "rect", "children"})
                ASSERT_TRUE(o.contains(field)) << field;
            // A place of the landscape: a world sprite, with its rectangle on screen.
            if (o["name"] == "Videos" && o["type"] == "Sprite") {
                sawPlace = true;
                auto rect = o["rect"];
                ASSERT_EQ(rect.size(), 4u);
                EXPECT_GT(rect[2].get<double>(), 0);
            }
            walk(o["children"]);
        }
    };
    walk(j["objects"]);
    EXPECT_TRUE(sawPlace);
}

}  // namespace
}  // namespace pomtik::test
