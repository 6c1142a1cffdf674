// The child's first minute: splash, intro, the first (measured) transition,
// the home scene, and the back key quitting from there, on the simulated
// clock at the moments a child sees them and on the real clock as each comes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "journeys/AppRun.h"
#include "journeys/SceneDump.h"
#include "journeys/Session.h"
#include "platform/io/PreferenceStore.h"

namespace pomtik::test {
namespace {

using nlohmann::json;

// Width and height from a PNG file's header.
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // The first 24 bytes hold the 8-byte signature, the length and type of the first chunk, and
    // then the two sizes.
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    // A missing or shorter file makes the read fail, and the result of 0 by 0 then matches no
    // expected size.
    if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G')
        return {0, 0};
    // PNG stores numbers with the highest byte first: the bytes 0, 0, 5, 0 give 5 * 256 = 1280.
    auto be = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    return {be(16), be(20)};
}

class StartUpJourney : public ClockJourney {};

TEST_P(StartUpJourney, TabletGoesSplashIntroThenHomeThroughTheMeasuredTransition) {
    const std::string splash = artefact("startup_splash.png"),
                      intro = artefact("startup_intro.png"),
                      overlay = artefact("startup_overlay.png");
    start({"--size", "1280x800"});
    const std::string patience = simulated() ? " 5" : " 30";
    ASSERT_TRUE(step({"wait 1.8", "screenshot " + splash, "until-scene IntroScene" + patience,
                      "wait 2", "screenshot " + intro},
                     30));
    // While the home scene loads, the intro is still on screen under the
    // overlay: on the simulated clock at the moment it always comes.
    ASSERT_TRUE(step(
        {simulated() ? "wait 3.6" : "until-shown LoadingOverlay/Panel 30", "screenshot " + overlay},
        30));
    for (const auto& shot : {splash, intro, overlay})
        EXPECT_EQ(pngSize(shot), std::make_pair(1280, 800)) << shot;
    const json transition = seen();
    EXPECT_EQ(transition["scene"], "IntroScene");
    const json* panel = findNamed(transition["objects"], "LoadingOverlay");
    ASSERT_NE(panel, nullptr);
    panel = findNamed((*panel)["children"], "Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE((*panel)["active"].get<bool>());

    // A quick first load (always, on the simulated clock): a second after it
    // the overlay is gone for good. A first load slower than the overlay's
    // limit, as a busy machine's may be on the real clock, keeps the overlay
    // for the transitions to come, hidden: home is not covered either way.
    ASSERT_TRUE(step({"until-scene HomeScene" + std::string(simulated() ? " 10" : " 30")}, 30));
    const bool strict = simulated();
    const auto settled = [strict](const json& d) {
        const json* overlay = findNamed(d["objects"], "LoadingOverlay");
        const json* panel = overlay ? findNamed((*overlay)["children"], "Panel") : nullptr;
        return overlay == nullptr || (!strict && !(panel && panel->value("active", false)));
    };
    ASSERT_TRUE(settle(1.5, settled));
    const json atHome = seen();
    EXPECT_EQ(atHome["scene"], "HomeScene");
    EXPECT_TRUE(settled(atHome));
    EXPECT_NE(findNamed(atHome["objects"], "SoundManager"), nullptr);
    finish();
}

TEST_P(StartUpJourney, PhoneShapedScreenReachesThePhoneHome) {
    start({"--size", "1280x720"});
    ASSERT_TRUE(step({"until-scene HomeScene_smartphone 60"}, 30));
    finish();
}

TEST_P(StartUpJourney, BackOnHomeQuitsAfterTryingTheQuitPlugin) {
    start({});
    const std::string never = dataDir() + "/after_quit.png";
    ASSERT_TRUE(step({"until-scene HomeScene 60"}, 30));
    EXPECT_EQ(session_->step({"key back", "wait 2", "screenshot " + never}, 3),
              stress::AppSession::Outcome::Exited)
        << "the app ran on after quitting";
    EXPECT_EQ(session_->exitStatus(), 0);
    EXPECT_NE(output().find("AN_QuitHelper"), std::string::npos) << output();
    EXPECT_FALSE(std::filesystem::exists(never)) << "the app ran on after quitting";
}

INSTANTIATE_TEST_SUITE_P(Clocks, StartUpJourney, testing::ValuesIn(headlessClocks()), clockName);

TEST(StartUpFirstRun, StoresTheDeviceLanguageAndEveryPreference) {
    const std::pair<const char*, const char*> cases[] = {
        {"es", "es"}, {"pt_BR", "pt"}, {"fr", "en"}};
    for (auto [system, stored] : cases) {
        TempDir data;
        AppRun run = runApp("frames 3\n", {"--system-language", system}, data.str());
        ASSERT_EQ(run.status, 0) << run.output;
        platform::PreferenceStore prefs(data.file("preferences.sqlite"));
        EXPECT_EQ(prefs.getString("language"), stored) << system;
        for (const char* key : {"language", "bg_music", "sound_effects", "user_json"})
            EXPECT_TRUE(prefs.hasKey(key)) << system << ": " << key;
    }
}

// The first start shows the whole intro; on later ones a tap cuts it short,
// and home still comes through the measured first transition.
TEST(StartUpJourney, FromTheSecondStartATapCutsTheIntroShort) {
    TempDir data;
    const std::string tapped = data.file("tapped.json"), atHome = data.file("home.json");
    const std::string script =
        "until-scene IntroScene 5\n"
        "wait 0.5\n"
        "tap 640 400\n"
        "wait 0.2\n"
        "dump " +
        tapped +
        "\n"
        "until-scene HomeScene 10\n"
        "wait 1.5\n"
        "dump " +
        atHome + "\n";
    struct Case {
        const char* start;
        bool cutShort;
    };
    for (const Case& c : {Case{"first", false}, Case{"second", true}, Case{"third", true}}) {
        SCOPED_TRACE(c.start);
        AppRun run = runApp(script, {}, data.str());
        ASSERT_EQ(run.status, 0) << run.output;
        // Right after the tap: the intro under the overlay of the transition home,
        // or Pomtik still walking in.
        json after = readJson(tapped);
        EXPECT_EQ(after["scene"], "IntroScene");
        const json* overlay = findNamed(after["objects"], "LoadingOverlay");
        ASSERT_NE(overlay, nullptr);
        const json* panel = findNamed((*overlay)["children"], "Panel");
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ((*panel)["active"].get<bool>(), c.cutShort);
        // The transition measured the load, as at the intro's natural end.
        json home = readJson(atHome);
        EXPECT_EQ(home["scene"], "HomeScene");
        EXPECT_EQ(findNamed(home["objects"], "LoadingOverlay"), nullptr);
    }
    platform::PreferenceStore prefs(data.file("preferences.sqlite"));
    EXPECT_EQ(prefs.getInt("intro_seen"), 1);
}

// A parent reading the terminal sees only what is wrong: a start to home and
// back out writes nothing by default, though the run has things to say, as
// the same run made verbose shows.
TEST(StartUpJourney, AStartToHomeAndOutWritesNothingUnlessVerbose) {
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "default");
        TempDir data;
        const std::string script = data.file("home.txt");
        std::ofstream(script) << "until-scene HomeScene 15\nwait 1\nkey back\nwait 2\n";
        std::string output;
        FILE* app =
            popen((std::string(POMTIK_BINARY_DIR) + "/pomtik --headless --data-dir '" + data.str() +
                   "' --script '" + script + "'" + (verbose ? " --verbose" : "") + " 2>&1")
                      .c_str(),
                  "r");
        ASSERT_NE(app, nullptr);
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, app)) > 0;)
            output.append(buffer, n);
        EXPECT_EQ(pclose(app), 0) << output;
        if (verbose)
            EXPECT_NE(output.find("info [device] Android bridge: "), std::string::npos) << output;
        else
            EXPECT_EQ(output, "");
    }
}

}  // namespace
}  // namespace pomtik::test
