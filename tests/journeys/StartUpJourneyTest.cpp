// The child's first minute: splash, intro, the first (measured) transition,
// the home scene, and the back key quitting from there, on the simulated
// clock at the moments a child sees them and on the real clock as each comes.
#include <gtest/gtest.h>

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
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (!in || header[1] != 'P' || header[2] != 'N' || header[3] != 'G')
        return {0, 0};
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

    // A headless load is quick: a second after it the overlay is gone for good.
    ASSERT_TRUE(step({"until-scene HomeScene" + std::string(simulated() ? " 10" : " 30")}, 30));
    ASSERT_TRUE(settle(
        1.5, [](const json& d) { return findNamed(d["objects"], "LoadingOverlay") == nullptr; }));
    const json atHome = seen();
    EXPECT_EQ(atHome["scene"], "HomeScene");
    EXPECT_EQ(findNamed(atHome["objects"], "LoadingOverlay"), nullptr);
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

}  // namespace
}  // namespace pomtik::test
