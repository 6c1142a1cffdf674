// The automation script as a test author meets it: mistakes end the run at
// once with the line named, and a dump describes what is on screen.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <tuple>

#include "journeys/AppRun.h"
#include "journeys/SceneDump.h"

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
        {"wait 1e300\n", "longer than a day"},
    };
    for (const auto& c : cases) {
        TempDir data;
        AppRun run = runApp(c.script, {}, data.str());
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.script << run.output;
    }
    // A name from the line that the run cannot find is quoted short too.
    TempDir data;
    AppRun run = runApp("frames 2\ntap " + std::string(100'000, 'n') + "\n", {}, data.str());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("no visible object named"), std::string::npos);
    EXPECT_EQ(run.output.find(std::string(201, 'n')), std::string::npos) << run.output.size();
}

TEST(AutomationJourney, DumpDescribesTheSceneAndItsObjects) {
    TempDir data;
    std::string dump = data.file("home.json"), gliding = data.file("gliding.json");
    AppRun run = runApp(
        "until-scene HomeScene 15\ndump " + dump + "\ntap Videos\nframes 3\ndump " + gliding + "\n",
        {}, data.str());
    ASSERT_EQ(run.status, 0) << run.output;
    std::ifstream in(dump);
    auto j = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(j.is_discarded());
    // A place takes taps until one set its glide off.
    std::ifstream inGliding(gliding);
    auto g = nlohmann::json::parse(inGliding, nullptr, false);
    ASSERT_FALSE(g.is_discarded());
    for (const auto& [name, when, taps] :
         {std::tuple{"Videos", &j, true}, {"Videos", &g, false}, {"Library", &g, false}}) {
        const nlohmann::json* place = findNamed((*when)["objects"], name);
        ASSERT_NE(place, nullptr) << name;
        EXPECT_EQ(place->value("taps", !taps), taps) << name;
    }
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

// The dump at `path` once it is complete, or null after 60 s.
nlohmann::json awaitDump(const std::string& path) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(path);
        auto j = nlohmann::json::parse(in, nullptr, false);
        if (!j.is_discarded())
            return j;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

TEST(AutomationJourney, CommandsOnStandardInputRunAsTheyArriveAndTheClockWaitsForThem) {
    TempDir data;
    std::string first = data.file("first.json"), second = data.file("second.json");
    std::string output = data.file("output.txt");
    std::string command = std::string(POMTIK_BINARY_DIR) + "/pomtik --headless --data-dir '" +
                          data.str() + "' --script - >'" + output + "' 2>&1";
    FILE* app = popen(command.c_str(), "w");
    ASSERT_NE(app, nullptr);
    std::fprintf(app, "until-scene HomeScene 30\ndump %s\n", first.c_str());
    std::fflush(app);
    auto a = awaitDump(first);
    ASSERT_TRUE(a.is_object());
    EXPECT_EQ(a["scene"], "HomeScene");
    // The next line comes late; on the simulated clock no frame runs meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::fprintf(app, "wait 1\ndump %s\n", second.c_str());
    std::fflush(app);
    auto b = awaitDump(second);
    ASSERT_TRUE(b.is_object());
    EXPECT_NEAR(b["time"].get<double>() - a["time"].get<double>(), 1 + 1.0 / 60, 0.02);
    // A bad line is named by its number in the stream.
    std::fprintf(app, "\n# nothing\nwiggle\n");
    int raw = pclose(app);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 2);
    std::ifstream in(output);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(said.find("script line 7"), std::string::npos) << said;

    // The end of the input ends the run as the end of a script file does.
    FILE* quiet = popen((std::string(POMTIK_BINARY_DIR) + "/pomtik --headless --data-dir '" +
                         data.str() + "' --script - >/dev/null 2>&1")
                            .c_str(),
                        "w");
    ASSERT_NE(quiet, nullptr);
    std::fprintf(quiet, "frames 2");  // a last line without its newline
    raw = pclose(quiet);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 0);
}

}  // namespace
}  // namespace pomtik::test
