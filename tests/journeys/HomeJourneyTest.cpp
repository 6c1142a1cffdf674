// The home landscape as a child meets it: a tap on a place glides the camera
// there and opens its scene; the arrows show each side; the announcement
// greets a Portuguese-speaking child once per run.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "journeys/AppRun.h"

namespace pomtik::test {
namespace {

using nlohmann::json;

// Left and right screen edges of a named object in a dump.
std::pair<double, double> spanOf(const json& dump, const std::string& name) {
    const json* o = findNamed(dump["objects"], name);
    if (!o || !o->at("rect").is_array())
        return {0, 0};
    double x = (*o)["rect"][0], w = (*o)["rect"][2];
    return {x, x + w};
}

bool dialogShown(const json& dump) {
    const json* panel = findNamed(dump["objects"], "EventDialog");
    return panel && findNamed((*panel)["children"], "Panel") &&
           findNamed((*panel)["children"], "Panel")->value("active", false);
}

TEST(HomeJourney, EachPlaceGlidesToItsSceneAndBackWhateverElseIsTapped) {
    struct Case {
        const char* place;
        const char* scene;
        const char* meanwhile;  // tapped or pressed during the glide, changing nothing
    };
    const Case cases[] = {
        {"Videos", "VideosScene", "tap Library"},
        {"Library", "LibraryScene", "key back"},
        {"BeeGame", "HideAndSeekGameScene", "tap Puzzle"},
        {"Puzzle", "PuzzleSelectorScene", "tap RightArrow"},
    };
    TempDir data;
    std::string script = "until-scene HomeScene 15\nwait 0.3\n";
    for (const Case& c : cases) {
        std::string glide = artefactPath(std::string("home_glide_") + c.place + ".json");
        std::string arrived = artefactPath(std::string("home_arrived_") + c.place + ".json");
        std::filesystem::remove(arrived);
        script += std::string("tap ") + c.place + "\nwait 0.3\n" + c.meanwhile + "\nwait 0.3\n" +
                  "dump " + glide + "\n";
        if (std::string(c.place) == "Videos")
            script += "screenshot " + artefactPath("home_tablet_glide.png") + "\n";
        script += std::string("until-scene ") + c.scene + " 3\ndump " + arrived +
                  "\nwait 0.3\nkey back\nuntil-scene HomeScene 3\nwait 0.3\n";
    }
    // On the home scene, unlocked again, back leaves the app.
    std::string after = artefactPath("home_after_quit.json");
    std::filesystem::remove(after);
    script += "key back\nwait 0.5\ndump " + after + "\n";
    AppRun run = runApp(script, {"--size", "1280x800", "--seed", "7"}, data.str());
    ASSERT_EQ(run.status, 0) << run.output;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        json glide = readJson(artefactPath(std::string("home_glide_") + c.place + ".json"));
        EXPECT_EQ(glide["scene"], "HomeScene") << "the scene changes at the end of the glide";
        json arrived = readJson(artefactPath(std::string("home_arrived_") + c.place + ".json"));
        EXPECT_EQ(arrived["scene"], c.scene);
        EXPECT_LT(arrived["time"].get<double>() - glide["time"].get<double>(), 1.0);
    }
    EXPECT_FALSE(std::filesystem::exists(after)) << "back on home quits";
}

TEST(HomeJourney, TheArrowsShowEachSideAndLeaveThePlacesTappable) {
    TempDir data;
    std::string start = artefactPath("home_tablet_centre.json"),
                left = artefactPath("home_tablet_left.json"),
                right = artefactPath("home_tablet_right.json");
    AppRun run = runApp(
        "until-scene HomeScene 15\nwait 1\n"
        "screenshot " +
            artefactPath("home_tablet_centre.png") + "\ndump " + start +
            "\ntap LeftArrow\nwait 0.7\n"
            "screenshot " +
            artefactPath("home_tablet_left.png") + "\ndump " + left +
            "\ntap RightArrow\nwait 0.3\ntap RightArrow\nwait 0.4\n"
            "screenshot " +
            artefactPath("home_tablet_right.png") + "\ndump " + right +
            "\ntap Puzzle\nuntil-scene PuzzleSelectorScene 3\n",
        {"--size", "1280x800", "--seed", "7"}, data.str());
    ASSERT_EQ(run.status, 0) << run.output;

    // In the middle every place shows, the outer two cut by the edges; each
    // stop shows its side's two places whole and hides the far one.
    json centre = readJson(start), atLeft = readJson(left), atRight = readJson(right);
    for (const char* place : {"Videos", "Library", "BeeGame", "Puzzle"}) {
        auto [x0, x1] = spanOf(centre, place);
        EXPECT_LT(x0, 1280 - 120) << place;
        EXPECT_GT(x1, 120) << place;
    }
    for (const char* place : {"Videos", "Library"}) {
        EXPECT_GE(spanOf(atLeft, place).first, 0) << place;
        EXPECT_LE(spanOf(atLeft, place).second, 1280) << place;
    }
    EXPECT_GE(spanOf(atLeft, "Puzzle").first, 1280);
    for (const char* place : {"BeeGame", "Puzzle"}) {
        EXPECT_GE(spanOf(atRight, place).first, 0) << place;
        EXPECT_LE(spanOf(atRight, place).second, 1280) << place;
    }
    EXPECT_LE(spanOf(atRight, "Videos").second, 0);

    // Every place and button is big enough for a small finger.
    std::function<void(const json&)> walk = [&](const json& objects) {
        for (const auto& o : objects) {
            bool place = false;
            for (const char* name : {"Videos", "Library", "BeeGame", "Puzzle"})
                place |= o["name"] == name;
            if ((place || o["type"] == "Button") && o["active"] == true && o["rect"].is_array()) {
                EXPECT_GE(o["rect"][2].get<double>(), 64) << o["name"];
                EXPECT_GE(o["rect"][3].get<double>(), 64) << o["name"];
            }
            walk(o["children"]);
        }
    };
    walk(centre["objects"]);
}

TEST(HomeJourney, ThePhoneAnnouncementLocksHomeUntilClosedAndShowsOncePerRun) {
    TempDir data;
    std::string shown = artefactPath("home_phone_dialog.json"),
                blocked = artefactPath("home_phone_blocked.json"),
                closed = artefactPath("home_phone_closed.json"),
                again = artefactPath("home_phone_again.json");
    AppRun run = runApp(
        "until-scene HomeScene_smartphone 15\nwait 0.1\n"
        "screenshot " +
            artefactPath("home_phone_dialog_opening.png") +
            "\nwait 0.6\n"
            "screenshot " +
            artefactPath("home_phone_dialog.png") + "\ndump " + shown +
            "\ntap Videos\ntap LeftArrow\ntap SettingsButton\nwait 1.5\ndump " + blocked +
            "\nkey back\nwait 0.5\n"
            "screenshot " +
            artefactPath("home_phone_centre.png") + "\ndump " + closed +
            "\ntap Library\nuntil-scene LibraryScene 3\nwait 0.3\nkey back\n"
            "until-scene HomeScene_smartphone 3\nwait 0.6\ndump " +
            again +
            "\ntap Videos\nwait 0.6\n"
            "screenshot " +
            artefactPath("home_phone_glide.png") + "\nuntil-scene VideosScene_smartphone 3\n",
        {"--size", "1280x720", "--system-language", "pt_BR", "--seed", "7"}, data.str());
    ASSERT_EQ(run.status, 0) << run.output;

    json atStart = readJson(shown);
    EXPECT_TRUE(dialogShown(atStart));
    const json* title = findNamed(atStart["objects"], "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ((*title)["text"], "Novas aventuras de Pomtik e sua turma");
    const json* action = findNamed(atStart["objects"], "Label");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ((*action)["text"], "Assista agora");

    json whileShown = readJson(blocked);
    EXPECT_EQ(whileShown["scene"], "HomeScene_smartphone") << "the places wait for the dialog";
    EXPECT_TRUE(dialogShown(whileShown));
    EXPECT_EQ(spanOf(whileShown, "Puzzle"), spanOf(atStart, "Puzzle")) << "the arrows wait too";

    json afterClose = readJson(closed);
    EXPECT_EQ(afterClose["scene"], "HomeScene_smartphone") << "back closed the dialog, not the app";
    EXPECT_FALSE(dialogShown(afterClose));
    EXPECT_FALSE(dialogShown(readJson(again))) << "once per run";
}

TEST(HomeJourney, TheAnnouncementsActionOpensTheVideosAndOtherLanguagesNeverSeeIt) {
    {
        TempDir data;
        AppRun run = runApp(
            "until-scene HomeScene_smartphone 15\nwait 0.8\ntap WatchNowButton\n"
            "until-scene VideosScene_smartphone 2\n",
            {"--size", "1280x720", "--system-language", "pt_PT"}, data.str());
        EXPECT_EQ(run.status, 0) << run.output;
    }
    for (const char* language : {"es_ES", "en_GB"}) {
        SCOPED_TRACE(language);
        TempDir data;
        std::string dump = data.file("home.json");
        AppRun run = runApp("until-scene HomeScene 15\nwait 0.8\ndump " + dump + "\n",
                            {"--size", "1280x800", "--system-language", language}, data.str());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_FALSE(dialogShown(readJson(dump)));
    }
}

// On a device's clock the pictures are made in the background while frames
// go on: a glide that grows every sprite must not hold up the next scene's
// art for good. (How soon it follows is the scene-change benchmark's to say;
// a busy machine makes it slower.)
TEST(HomeJourney, OnTheRealClockTheSceneFollowsRightAfterTheGlide) {
    TempDir data;
    AppRun run = runApp(
        "until-scene HomeScene 60\nwait 1\ntap Library\nuntil-scene LibraryScene 30\n"
        "key back\nuntil-scene HomeScene 30\nwait 1\ntap Videos\n"
        "until-scene VideosScene 30\n",
        {"--size", "1280x800", "--real-clock"}, data.str());
    EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
}  // namespace pomtik::test
