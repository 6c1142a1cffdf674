// The player as a child meets it: from the videos scene into a packaged
// episode, the overlay going away and coming back, previous and next, every
// end moving on by one (through a downloaded episode and round to the first
// again), the lock holding back and taps until the padlock is held down. On
// the simulated clock each change must come as soon as it did in a child's
// hands; on the real clock the same changes are waited for.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <span>
#include <string>

#include "journeys/AppRun.h"
#include "journeys/SceneDump.h"
#include "journeys/Session.h"

namespace pomtik::test {
namespace {

using nlohmann::json;

// A spot of the picture away from the padlock in the middle.
const char* kTapThePicture = "tap 200 400";

// What a dump says about the player: the scene, the title and which parts show.
struct Seen {
    std::string scene;
    std::string title;
    bool controls = false;
    bool lockIcon = false;
};

Seen look(const json& dump) {
    return {dump.value("scene", ""), textOf(dump, "EpisodeTitle"), shown(dump, "Controls"),
            shown(dump, "LockIcon")};
}

class PlayerJourney : public ClockJourney {
  protected:
    // From home into the player through the first packaged English song; a
    // phone-shaped screen has the phone scenes.
    bool openPlayer(bool phone = false) {
        const std::string home = phone ? "HomeScene_smartphone" : "HomeScene";
        const std::string videos = phone ? "VideosScene_smartphone" : "VideosScene";
        return step({"until-scene " + home + " 60"}, 30) && tapUntilScene("Videos", videos) &&
               step({"until-hidden LoadingOverlay/Panel 30", "until-shown CollectionButton1 30",
                     "tap CollectionButton1", "until-shown Episode_en_ant_dance 30",
                     "tap Episode_en_ant_dance", "until-scene VideoPlayer 30"});
    }
    // Looks every tenth of a second until the episode's title is `title`.
    bool untilTitle(const std::string& title, double seconds) {
        const int looks = simulated() ? static_cast<int>(seconds * 10 + 0.5) : 300;
        return stepUntil(
            {"wait 0.1"}, [&](const json& d) { return look(d).title == title; }, looks);
    }
};

TEST_P(PlayerJourney, EpisodesFollowOneAnotherAndTheOverlayComesAndGoes) {
    putEpisode(dataDir(), "en_clap_along");
    start({"--size", "1280x800", "--system-language", "en_US"});
    ASSERT_TRUE(openPlayer());
    // The playlist on the device: two packaged episodes with a downloaded one between.
    const std::string dance = "The Little Ant Dance";
    const std::string clap = "Clap Along with Pomtik";
    const std::string rainbow = "The Rainbow Song";
    struct Expect {
        const char* when;
        std::string title;
        bool controls;
    };
    const auto expect = [&](const Expect& e) {
        SCOPED_TRACE(e.when);
        const Seen now = look(seen());
        EXPECT_EQ(now.scene, "VideoPlayer");
        EXPECT_EQ(now.title, e.title);
        EXPECT_EQ(now.controls, e.controls);
    };
    ASSERT_TRUE(step({"wait 1", "screenshot " + artefact("player_controls.png")}));
    expect({"opened", dance, true});
    ASSERT_TRUE(step(
        {"until-hidden Controls " + within(4), "screenshot " + artefact("player_hidden.png")}));
    expect({"left alone", dance, false});
    ASSERT_TRUE(step({"tap VideoArea", "until-shown Controls " + within(0.5)}));
    expect({"the picture tapped", dance, true});
    ASSERT_TRUE(step({"tap NextButton"}));
    ASSERT_TRUE(untilTitle(clap, 0.5));
    expect({"next", clap, true});
    ASSERT_TRUE(step({"tap PreviousButton"}));
    ASSERT_TRUE(untilTitle(dance, 0.5));
    expect({"previous", dance, true});
    ASSERT_TRUE(step({"tap NextButton", "tap NextButton", "tap PreviousButton"}));
    ASSERT_TRUE(untilTitle(clap, 0.5));
    // Past the last change: no tap is still on its way.
    ASSERT_TRUE(step({"wait 0.5"}));
    expect({"next, next, previous", clap, true});
    // The slider's right end, at 1280x800: an episode's last second.
    ASSERT_TRUE(step({"drag ProgressSlider to 1175 725"}));
    ASSERT_TRUE(untilTitle(rainbow, 2.5));
    expect({"the end of the downloaded one", rainbow, true});
    ASSERT_TRUE(step({"drag ProgressSlider to 1175 725"}));
    ASSERT_TRUE(untilTitle(dance, 2.5));
    expect({"the end of the last one, round to the first", dance, true});
    ASSERT_TRUE(step({"key back", "until-scene VideosScene 30"}));
    finish();
}

TEST_P(PlayerJourney, TheLockHoldsUntilThePadlockIsHeldDown) {
    start({"--size", "1280x800", "--system-language", "en_US"});
    ASSERT_TRUE(openPlayer());
    ASSERT_TRUE(step({"until-shown LockButton 30", "tap LockButton", "wait 0.5",
                      "screenshot " + artefact("player_locked.png"), "key back", "wait 0.5"}));
    const Seen backWhileLocked = look(seen());
    EXPECT_EQ(backWhileLocked.scene, "VideoPlayer");
    EXPECT_FALSE(backWhileLocked.controls);
    EXPECT_TRUE(backWhileLocked.lockIcon);
    ASSERT_TRUE(step({"wait 4", kTapThePicture, "wait 0.3"}));
    const Seen tapWhileLocked = look(seen());
    EXPECT_FALSE(tapWhileLocked.controls);
    EXPECT_TRUE(tapWhileLocked.lockIcon);
    // A short hold: the lock stays.
    ASSERT_TRUE(
        step({"press LockIcon", "wait 0.8", "screenshot " + artefact("player_hold_half.png"),
              "release LockIcon", "wait 0.3"}));
    EXPECT_FALSE(look(seen()).controls);
    ASSERT_TRUE(step({kTapThePicture, "wait 0.3", "key back", "wait 0.3"}));
    const Seen stillLocked = look(seen());
    EXPECT_EQ(stillLocked.scene, "VideoPlayer");
    EXPECT_FALSE(stillLocked.controls);
    // A long one opens it; the padlock goes while still held.
    ASSERT_TRUE(step({"press LockIcon", "wait 1.85", "release VideoArea", "wait 0.3"}));
    const Seen opened = look(seen());
    EXPECT_TRUE(opened.controls);
    EXPECT_FALSE(opened.lockIcon);
    ASSERT_TRUE(step({"key back", "until-scene VideosScene 30"}));
    finish();
}

TEST_P(PlayerJourney, EachEpisodeKeepsItsShapeWithBarsWhereTheScreenIsLarger) {
    struct Case {
        const char* size;
        const char* screenshot;
        bool fourByThree;  // the downloaded 4:3 episode, after next
    };
    const Case cases[] = {Case{"1280x720", "player_4x3_on_16x9.png", true},
                          Case{"1024x768", "player_16x9_on_4x3.png", false}};
    // Both shapes on the simulated clock; the real one shows the bars once.
    for (const Case& c : simulated() ? std::span(cases) : std::span(cases, 1)) {
        SCOPED_TRACE(c.size);
        afresh();
        std::filesystem::create_directories(dataDir());
        std::filesystem::copy_file(
            std::string(POMTIK_BINARY_DIR) + "/fixtures/player/four_by_three.mp4",
            dataDir() + "/en_clap_along_video.m4v");
        start({"--size", c.size, "--system-language", "en_US"});
        ASSERT_TRUE(openPlayer(std::string(c.size) == "1280x720"));
        if (c.fourByThree) {
            ASSERT_TRUE(step({"until-shown NextButton 30", "tap NextButton"}));
            ASSERT_TRUE(untilTitle("Clap Along with Pomtik", 1));
        }
        // The picture alone, once the overlay has gone.
        ASSERT_TRUE(
            step({"until-hidden Controls 30", "wait 0.5", "screenshot " + artefact(c.screenshot)}));
        EXPECT_TRUE(std::filesystem::exists(artefact(c.screenshot)));
        finish();
    }
}

INSTANTIATE_TEST_SUITE_P(Clocks, PlayerJourney, testing::ValuesIn(headlessClocks()), clockName);

}  // namespace
}  // namespace pomtik::test
