// The player as a child meets it: from the videos scene into a packaged
// episode, the overlay going away and coming back, previous and next, every
// end moving on by one (through a downloaded episode and round to the first
// again), the lock holding back and taps until the padlock is held down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "journeys/AppRun.h"
#include "platform/io/ZipArchive.h"

namespace pomtik::test {
namespace {

using nlohmann::json;

// From home into the player through the first packaged English song; a
// phone-shaped screen has the phone scenes.
std::string openPlayer(bool phone = false) {
    const std::string home = phone ? "HomeScene_smartphone" : "HomeScene";
    const std::string videos = phone ? "VideosScene_smartphone" : "VideosScene";
    return "until-scene " + home + " 15\nwait 0.3\ntap Videos\nuntil-scene " + videos +
           " 3\nwait 0.8\ntap CollectionButton1\nwait 0.5\ntap Episode_en_ant_dance\n"
           "until-scene VideoPlayer 3\n";
}

// A spot of the picture away from the padlock in the middle.
const char* kTapThePicture = "tap 200 400\n";

// What a dump says about the player: the scene, the title and which parts show.
struct Seen {
    std::string scene;
    std::string title;
    bool controls = false;
    bool lockIcon = false;
};

const json* findObject(const json& objects, const std::string& name) {
    for (const auto& o : objects) {
        if (o["name"] == name)
            return &o;
        if (const json* inner = findObject(o["children"], name))
            return inner;
    }
    return nullptr;
}

Seen look(const std::string& dumpPath) {
    std::ifstream in(dumpPath);
    json j = json::parse(in, nullptr, false);
    Seen seen;
    if (j.is_discarded())
        return seen;
    seen.scene = j["scene"];
    if (const json* title = findObject(j["objects"], "EpisodeTitle"))
        seen.title = (*title)["text"];
    if (const json* controls = findObject(j["objects"], "Controls"))
        seen.controls = (*controls)["active"];
    if (const json* icon = findObject(j["objects"], "LockIcon"))
        seen.lockIcon = (*icon)["active"];
    return seen;
}

// What a finished download leaves in the data folder: the episode's video.
void downloaded(const std::string& dataDir, const std::string& bundle) {
    platform::ZipArchive zip;
    std::string archive = std::string(POMTIK_BINARY_DIR) + "/content/videos/android/" + bundle +
                          "/" + bundle + ".zip";
    ASSERT_TRUE(zip.open(archive)) << zip.error();
    std::filesystem::create_directories(dataDir);
    ASSERT_TRUE(zip.extractEntry(bundle + "/" + bundle + "_video.m4v",
                                 dataDir + "/" + bundle + "_video.m4v"));
}

TEST(PlayerJourney, EpisodesFollowOneAnotherAndTheOverlayComesAndGoes) {
    TempDir data;
    downloaded(data.str(), "en_clap_along");
    auto dump = [&](int n) { return data.file("seen" + std::to_string(n) + ".json"); };
    // The slider's right end, at 1280x800: an episode's last second.
    const std::string nearTheEnd = "drag ProgressSlider to 1175 725\nwait 2.5\n";
    std::string script =
        openPlayer() + "wait 1\nscreenshot " + artefactPath("player_controls.png") + "\ndump " +
        dump(1) + "\nwait 4\nscreenshot " + artefactPath("player_hidden.png") + "\ndump " +
        dump(2) + "\ntap VideoArea\nwait 0.5\ndump " + dump(3) +
        "\ntap NextButton\nwait 0.5\ndump " + dump(4) + "\ntap PreviousButton\nwait 0.5\ndump " +
        dump(5) + "\ntap NextButton\ntap NextButton\ntap PreviousButton\nwait 0.5\ndump " +
        dump(6) + "\n" + nearTheEnd + "dump " + dump(7) + "\n" + nearTheEnd + "dump " + dump(8) +
        "\nkey back\nuntil-scene VideosScene 3\n";
    AppRun run = runApp(script, {"--size", "1280x800", "--system-language", "en_US"}, data.str());
    ASSERT_EQ(run.status, 0) << run.output;

    // The playlist on the device: two packaged episodes with a downloaded one between.
    const std::string dance = "The Little Ant Dance";
    const std::string clap = "Clap Along with Pomtik";
    const std::string rainbow = "The Rainbow Song";
    struct Expect {
        int dump;
        std::string title;
        bool controls;
    };
    for (const Expect& e : {Expect{1, dance, true}, Expect{2, dance, false}, Expect{3, dance, true},
                            Expect{4, clap, true}, Expect{5, dance, true}, Expect{6, clap, true},
                            Expect{7, rainbow, true}, Expect{8, dance, true}}) {
        Seen seen = look(dump(e.dump));
        EXPECT_EQ(seen.scene, "VideoPlayer") << e.dump;
        EXPECT_EQ(seen.title, e.title) << e.dump;
        EXPECT_EQ(seen.controls, e.controls) << e.dump;
    }
}

TEST(PlayerJourney, TheLockHoldsUntilThePadlockIsHeldDown) {
    TempDir data;
    auto dump = [&](int n) { return data.file("seen" + std::to_string(n) + ".json"); };
    std::string script = openPlayer() + "wait 1\ntap LockButton\nwait 0.5\nscreenshot " +
                         artefactPath("player_locked.png") + "\nkey back\nwait 0.5\ndump " +
                         dump(1) + "\nwait 4\n" + kTapThePicture + "wait 0.3\ndump " + dump(2) +
                         // a short hold: the lock stays
                         "\npress LockIcon\nframes 50\nscreenshot " +
                         artefactPath("player_hold_half.png") +
                         "\nrelease LockIcon\nwait 0.3\ndump " + dump(3) + "\n" + kTapThePicture +
                         "wait 0.3\nkey back\nwait 0.3\ndump " + dump(4) +
                         // a long one opens it; the padlock goes while still held
                         "\npress LockIcon\nframes 110\nrelease VideoArea\nwait 0.3\ndump " +
                         dump(5) + "\nkey back\nuntil-scene VideosScene 3\n";
    AppRun run = runApp(script, {"--size", "1280x800", "--system-language", "en_US"}, data.str());
    ASSERT_EQ(run.status, 0) << run.output;

    Seen backWhileLocked = look(dump(1));
    EXPECT_EQ(backWhileLocked.scene, "VideoPlayer");
    EXPECT_FALSE(backWhileLocked.controls);
    EXPECT_TRUE(backWhileLocked.lockIcon);
    Seen tapWhileLocked = look(dump(2));
    EXPECT_FALSE(tapWhileLocked.controls);
    EXPECT_TRUE(tapWhileLocked.lockIcon);
    Seen shortHold = look(dump(3));
    EXPECT_FALSE(shortHold.controls);
    Seen stillLocked = look(dump(4));
    EXPECT_EQ(stillLocked.scene, "VideoPlayer");
    EXPECT_FALSE(stillLocked.controls);
    Seen opened = look(dump(5));
    EXPECT_TRUE(opened.controls);
    EXPECT_FALSE(opened.lockIcon);
}

TEST(PlayerJourney, EachEpisodeKeepsItsShapeWithBarsWhereTheScreenIsLarger) {
    struct Case {
        const char* size;
        const char* screenshot;
        bool fourByThree;  // the downloaded 4:3 episode, after next
    };
    for (const Case& c : {Case{"1280x720", "player_4x3_on_16x9.png", true},
                          Case{"1024x768", "player_16x9_on_4x3.png", false}}) {
        TempDir data;
        std::filesystem::copy_file(
            std::string(POMTIK_BINARY_DIR) + "/fixtures/player/four_by_three.mp4",
            data.file("en_clap_along_video.m4v"));
        bool phone = std::string(c.size) == "1280x720";
        std::string script = openPlayer(phone) + "wait 1\n" +
                             (c.fourByThree ? "tap NextButton\n" : "") + "wait 5\n" +
                             "screenshot " + artefactPath(c.screenshot) + "\n";
        AppRun run = runApp(script, {"--size", c.size, "--system-language", "en_US"}, data.str());
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_TRUE(std::filesystem::exists(artefactPath(c.screenshot)));
    }
}

}  // namespace
}  // namespace pomtik::test
