// The home landscape as a child meets it: a tap on a place glides the camera
// there and opens its scene; the arrows show each side; the announcement
// greets a Portuguese-speaking child once per run. Home takes no tap while
// its camera moves (the opening zoom, a glide, a glide back), so each step
// on home waits until the camera has come to rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "journeys/AppRun.h"
#include "journeys/SceneDump.h"
#include "journeys/Session.h"
#include "stress/AppSession.h"

namespace pomtik::test {
namespace {

using nlohmann::json;

// Left and right screen edges of a named object in a dump.
std::pair<double, double> spanOf(const json& dump, const std::string& name) {
    // A name the dump does not have, or one whose rect is not an array, gives the empty span {0,
    // 0}. In the centre check below that fails x1 > 120, so a place that has gone missing shows up
    // there.
    const json* o = findNamed(dump["objects"], name);
    if (!o || !o->at("rect").is_array())
        return {0, 0};
    // The rect holds x, y, width and height, so the right edge has to be added up: [100, 50, 300,
    // 200] gives {100, 400}.
    double x = (*o)["rect"][0], w = (*o)["rect"][2];
    return {x, x + w};
}

bool dialogShown(const json& dump) {
    // The inner "Panel" decides, not EventDialog itself, which may be in the dump while nothing of
    // it shows. A missing object or a missing "active" counts as not shown.
    const json* panel = findNamed(dump["objects"], "EventDialog");
    return panel && findNamed((*panel)["children"], "Panel") &&
           findNamed((*panel)["children"], "Panel")->value("active", false);
}

class HomeJourney : public ClockJourney {
  protected:
    // Looks every fifth of a second until the places stand still: the camera
    // has come to rest.
    bool untilStill() {
        for (int looks = 0; looks < 150; ++looks) {
            const auto before = spanOf(seen(), "Puzzle");
            if (!step({"wait 0.2"}, 1))
                return false;
            if (spanOf(seen(), "Puzzle") == before && before != std::make_pair(0.0, 0.0))
                return true;
        }
        ADD_FAILURE() << "the home camera never came to rest";
        return false;
    }
};

TEST_P(HomeJourney, EachPlaceGlidesToItsSceneAndBackWhateverElseIsTapped) {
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
    start({"--size", "1280x800", "--seed", "7"});
    ASSERT_TRUE(step({"until-scene HomeScene 60"}, 30));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        ASSERT_TRUE(untilStill());
        std::vector<std::string> glide = {std::string("tap ") + c.place, "wait 0.3", c.meanwhile,
                                          "wait 0.3"};
        if (std::string(c.place) == "Videos")
            glide.push_back("screenshot " + artefact("home_tablet_glide.png"));
        ASSERT_TRUE(step(glide));
        const json during = seen();
        EXPECT_EQ(during["scene"], "HomeScene") << "the scene changes at the end of the glide";
        ASSERT_TRUE(step({std::string("until-scene ") + c.scene + " " + within(3)}, 30));
        EXPECT_EQ(scene(), c.scene);
        if (simulated()) {
            EXPECT_LT(seen()["time"].get<double>() - during["time"].get<double>(), 1.0);
        }
        ASSERT_TRUE(step({"until-hidden LoadingOverlay/Panel 30", "wait 0.3", "key back",
                          "until-scene HomeScene " + within(3)},
                         30));
    }
    // On the home scene, unlocked again, back leaves the app.
    ASSERT_TRUE(untilStill());
    EXPECT_EQ(session_->step({"key back", "wait 0.5"}, 1), stress::AppSession::Outcome::Exited)
        << "back on home quits";
    EXPECT_EQ(session_->exitStatus(), 0);
}

TEST_P(HomeJourney, TheArrowsShowEachSideAndLeaveThePlacesTappable) {
    start({"--size", "1280x800", "--seed", "7"});
    ASSERT_TRUE(step({"until-scene HomeScene 60"}, 30));
    ASSERT_TRUE(untilStill());
    ASSERT_TRUE(step({"screenshot " + artefact("home_tablet_centre.png")}));
    const json centre = seen();
    ASSERT_TRUE(step({"tap LeftArrow"}));
    ASSERT_TRUE(untilStill());
    ASSERT_TRUE(step({"screenshot " + artefact("home_tablet_left.png")}));
    const json atLeft = seen();
    ASSERT_TRUE(step({"tap RightArrow"}));
    ASSERT_TRUE(untilStill());
    ASSERT_TRUE(step({"tap RightArrow"}));
    ASSERT_TRUE(untilStill());
    ASSERT_TRUE(step({"screenshot " + artefact("home_tablet_right.png")}));
    const json atRight = seen();
    ASSERT_TRUE(step({"tap Puzzle", "until-scene PuzzleSelectorScene " + within(3)}, 30));

    // In the middle every place shows, the outer two cut by the edges; each
    // stop shows its side's two places whole and hides the far one.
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
    finish();
}

TEST_P(HomeJourney, ThePhoneAnnouncementLocksHomeUntilClosedAndShowsOncePerRun) {
    start({"--size", "1280x720", "--system-language", "pt_BR", "--seed", "7"});
    ASSERT_TRUE(step({"until-scene HomeScene_smartphone 60", "wait 0.1",
                      "screenshot " + artefact("home_phone_dialog_opening.png")},
                     30));
    ASSERT_TRUE(step({"until-shown EventDialog/Panel/Card 30", "wait 0.6",
                      "screenshot " + artefact("home_phone_dialog.png")}));
    const json atStart = seen();
    EXPECT_TRUE(dialogShown(atStart));
    const json* title = findNamed(atStart["objects"], "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ((*title)["text"], "Novas aventuras de Pomtik e sua turma");
    const json* action = findNamed(atStart["objects"], "Label");
    ASSERT_NE(action, nullptr);
    EXPECT_EQ((*action)["text"], "Assista agora");

    ASSERT_TRUE(step({"tap Videos", "tap LeftArrow", "tap SettingsButton", "wait 1.5"}));
    const json whileShown = seen();
    EXPECT_EQ(whileShown["scene"], "HomeScene_smartphone") << "the places wait for the dialog";
    EXPECT_TRUE(dialogShown(whileShown));
    EXPECT_EQ(spanOf(whileShown, "Puzzle"), spanOf(atStart, "Puzzle")) << "the arrows wait too";

    ASSERT_TRUE(step({"key back", "until-hidden EventDialog/Panel " + within(0.5),
                      "screenshot " + artefact("home_phone_centre.png")}));
    EXPECT_EQ(scene(), "HomeScene_smartphone") << "back closed the dialog, not the app";
    EXPECT_FALSE(dialogShown(seen()));

    ASSERT_TRUE(tapUntilScene("Library", "LibraryScene"));
    ASSERT_TRUE(step({"until-hidden LoadingOverlay/Panel 30", "wait 0.3", "key back",
                      "until-scene HomeScene_smartphone " + within(3)},
                     30));
    ASSERT_TRUE(untilStill());
    EXPECT_FALSE(dialogShown(seen())) << "once per run";
    ASSERT_TRUE(step({"tap Videos", "wait 0.6", "screenshot " + artefact("home_phone_glide.png"),
                      "until-scene VideosScene_smartphone " + within(3)},
                     30));
    finish();
}

TEST_P(HomeJourney, TheAnnouncementsActionOpensTheVideosAndOtherLanguagesNeverSeeIt) {
    start({"--size", "1280x720", "--system-language", "pt_PT"});
    ASSERT_TRUE(
        step({"until-scene HomeScene_smartphone 60", "until-shown WatchNowButton 30", "wait 0.6",
              "tap WatchNowButton", "until-scene VideosScene_smartphone " + within(2)},
             30));
    finish();
    // Each language is the simulated clock's to walk; the real one asks one.
    const std::vector<const char*> languages = simulated()
                                                   ? std::vector<const char*>{"es_ES", "en_GB"}
                                                   : std::vector<const char*>{"es_ES"};
    for (const char* language : languages) {
        SCOPED_TRACE(language);
        afresh();
        start({"--size", "1280x800", "--system-language", language});
        ASSERT_TRUE(step({"until-scene HomeScene 60", "wait 0.8"}, 30));
        ASSERT_TRUE(untilStill());
        EXPECT_FALSE(dialogShown(seen()));
        finish();
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, HomeJourney, testing::ValuesIn(headlessClocks()), clockName);

// On a device's clock the pictures are made in the background while frames
// go on: a glide that grows every sprite must not hold up the next scene's
// art for good. (How soon it follows is the scene-change benchmark's to say;
// a busy machine makes it slower.)
TEST(HomeJourneyOnTheRealClock, TheSceneFollowsRightAfterTheGlide) {
    TempDir work;
    stress::AppSession app(std::string(POMTIK_BINARY_DIR) + "/pomtik", {"--size", "1280x800"},
                           work.str(), stress::ClockMode::Real);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(stepped(app, {"until-scene HomeScene 60"}));
    ASSERT_TRUE(tapUntilScene(app, "Library", "LibraryScene"));
    ASSERT_TRUE(stepped(
        app, {"until-hidden LoadingOverlay/Panel 30", "key back", "until-scene HomeScene 30"}));
    ASSERT_TRUE(tapUntilScene(app, "Videos", "VideosScene"));
    EXPECT_EQ(app.finish(), stress::AppSession::Outcome::Ok) << app.ending();
}

}  // namespace
}  // namespace pomtik::test
