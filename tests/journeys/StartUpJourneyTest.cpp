// The child's first minute: splash, intro, the first (measured) transition,
// the home scene, and the back key quitting from there.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "journeys/AppRun.h"
#include "platform/io/PreferenceStore.h"

namespace pomtik::test {
namespace {

using nlohmann::json;

// Width and height from a PNG file's header.
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G')
        return {0, 0};
    auto be = [&](int at) {
        return header[at] << 24 | header[at + 1] << 16 | header[at + 2] << 8 | header[at + 3];
    };
    return {be(16), be(20)};
}

TEST(StartUpJourney, TabletGoesSplashIntroThenHomeThroughTheMeasuredTransition) {
    TempDir data;
    std::string splash = artefactPath("startup_splash.png"),
                intro = artefactPath("startup_intro.png"),
                overlay = artefactPath("startup_overlay.png"),
                during = artefactPath("startup_transition.json"),
                home = artefactPath("startup_home.json");
    AppRun run = runApp(
        "wait 1.8\n"
        "screenshot " +
            splash +
            "\n"
            "until-scene IntroScene 5\n"
            "wait 2\n"
            "screenshot " +
            intro +
            "\n"
            "wait 3.6\n"
            "screenshot " +
            overlay +
            "\n"
            "dump " +
            during +
            "\n"
            "until-scene HomeScene 10\n"
            "wait 1.5\n"
            "dump " +
            home + "\n",
        {"--size", "1280x800"}, data.str());
    ASSERT_EQ(run.status, 0) << run.output;

    for (const auto& shot : {splash, intro, overlay})
        EXPECT_EQ(pngSize(shot), std::make_pair(1280, 800)) << shot;

    // While the home scene loads, the intro is still on screen under the overlay.
    json transition = readJson(during);
    EXPECT_EQ(transition["scene"], "IntroScene");
    const json* panel = findNamed(transition["objects"], "LoadingOverlay");
    ASSERT_NE(panel, nullptr);
    panel = findNamed((*panel)["children"], "Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE((*panel)["active"].get<bool>());

    // A headless load is quick: a second after it the overlay is gone for good.
    json atHome = readJson(home);
    EXPECT_EQ(atHome["scene"], "HomeScene");
    EXPECT_EQ(findNamed(atHome["objects"], "LoadingOverlay"), nullptr);
    EXPECT_NE(findNamed(atHome["objects"], "SoundManager"), nullptr);
}

TEST(StartUpJourney, PhoneShapedScreenReachesThePhoneHome) {
    TempDir data;
    AppRun run =
        runApp("until-scene HomeScene_smartphone 15\n", {"--size", "1280x720"}, data.str());
    EXPECT_EQ(run.status, 0) << run.output;
}

TEST(StartUpJourney, BackOnHomeQuitsAfterTryingTheQuitPlugin) {
    TempDir data;
    std::string never = data.file("after_quit.png");
    AppRun run = runApp(
        "until-scene HomeScene 15\n"
        "key back\n"
        "wait 2\n"
        "screenshot " +
            never + "\n",
        {}, data.str());
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("AN_QuitHelper"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(never)) << "the app ran on after quitting";
}

TEST(StartUpJourney, FirstStartStoresTheDeviceLanguageAndEveryPreference) {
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
