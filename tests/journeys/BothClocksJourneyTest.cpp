// The journeys that cross scenes, run the way a child meets them and the way
// the tests are fastest: headless on the simulated clock (exact, quick),
// headless paced in real time, and a few in a real window. Each step waits
// for a state of the app (a scene, an object shown or hidden), never for a
// guessed number of seconds, so the same steps hold on every clock and on a
// busy machine.
//
// The app reads its commands from a pipe, so a step can look at what the
// last dump showed before choosing the next one (the gate's digits).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "journeys/AppRun.h"
#include "journeys/Session.h"
#include "platform/io/PreferenceStore.h"
#include "platform/io/ZipArchive.h"
#include "stress/AppSession.h"

namespace pomtik::test {
namespace {

using nlohmann::json;
using stress::AppSession;
using stress::ClockMode;

class BothClocks : public ClockJourney {};

const std::vector<std::string> kToHome = {"until-scene HomeScene 60"};

TEST_P(BothClocks, TheAppStartsOnHome) {
    start();
    ASSERT_TRUE(step(kToHome, 30));
    EXPECT_EQ(scene(), "HomeScene");
    EXPECT_TRUE(shown("Videos"));
    finish();
}

// The ways out of the player: the back key and the on-screen back button
// both lead to the videos scene once, with one click.
TEST_P(BothClocks, TheBackKeyAndTheBackButtonLeaveThePlayerOnce) {
    for (const char* wayOut : {"key back", "tap BackButton"}) {
        SCOPED_TRACE(wayOut);
        afresh();
        putEpisode(dataDir(), "en_counting");
        start();
        ASSERT_TRUE(step(kToHome, 30));
        ASSERT_TRUE(tapUntilScene("Videos", "VideosScene"));
        ASSERT_TRUE(step({"until-hidden LoadingOverlay/Panel 30",
                          "until-shown Episode_en_counting 30", "tap Episode_en_counting",
                          "until-scene VideoPlayer 30", "until-shown BackButton 30"}));
        const int clicksBefore = played("click");
        ASSERT_TRUE(step({wayOut, "until-scene VideosScene 30"}));
        EXPECT_EQ(scene(), "VideosScene");
        // Past the scene change: a way out taken more than once clicks on.
        ASSERT_TRUE(step({"frames 30"}, 1));
        EXPECT_EQ(played("click") - clicksBefore, 1) << "one click for one way out";
        ASSERT_TRUE(step({"key back", "until-scene HomeScene 30"}));
        finish();
    }
}

// A book on the device read two pages on, then left by its Home button.
TEST_P(BothClocks, ABookIsReadTwoPagesOnAndLeft) {
    putBook(dataDir(), "acigarraeaformigaen");
    start();
    ASSERT_TRUE(step(kToHome, 30));
    ASSERT_TRUE(tapUntilScene("Library", "LibraryScene"));
    ASSERT_TRUE(step({"until-hidden LoadingOverlay/Panel 30", "until-shown Book4 30", "tap Book4",
                      "until-scene BookScene 30", "until-shown NextButton 30"}));
    // Each tap turns one page: the subtitle shows the next page's text.
    std::vector<std::string> texts;
    for (int page = 1; page <= 2; ++page) {
        const std::string before = textOf("Subtitle");
        ASSERT_TRUE(step({"tap NextButton"}));
        for (int looks = 0; looks < 150 && textOf("Subtitle") == before; ++looks)
            ASSERT_TRUE(step({"wait 0.2"}, 0.2));
        texts.push_back(textOf("Subtitle"));
        EXPECT_NE(texts.back(), before) << "page " << page << " turned";
        EXPECT_FALSE(texts.back().empty());
    }
    EXPECT_NE(texts[0], texts[1]);
    EXPECT_EQ(scene(), "BookScene");
    ASSERT_TRUE(step({"tap HomeButton", "until-scene LibraryScene 30"}));
    ASSERT_TRUE(step({"key back", "until-scene HomeScene 30"}));
    finish();
}

// The settings dialog and its gate: wrong digits close the gate, the right
// ones pass it to the page it guards; back closes the dialog, not the app.
TEST_P(BothClocks, TheSettingsGateOpensOnlyOnTheRightDigits) {
    const std::map<std::string, int> words = {{"one", 1},   {"two", 2},   {"three", 3},
                                              {"four", 4},  {"five", 5},  {"six", 6},
                                              {"seven", 7}, {"eight", 8}, {"nine", 9}};
    start();
    ASSERT_TRUE(step(kToHome, 30));
    ASSERT_TRUE(tapUntilShown("SettingsButton", "SettingsCloseButton"));
    ASSERT_TRUE(step({"tap DeleteContentButton", "until-shown ParentalGate 30"}));
    std::vector<int> digits;
    for (int i = 1; i <= 3; ++i) {
        const auto it = words.find(textOf("Word" + std::to_string(i), "Text"));
        ASSERT_NE(it, words.end()) << "the gate names three digits";
        digits.push_back(it->second);
    }
    const int wrong = digits[0] % 9 + 1;
    ASSERT_TRUE(step({"tap Digit" + std::to_string(wrong), "until-hidden ParentalGate 30"}))
        << "a wrong digit closes the gate";
    EXPECT_FALSE(shown("LocalContentShelf"));
    ASSERT_TRUE(step({"tap DeleteContentButton", "until-shown ParentalGate 30"}));
    std::vector<std::string> taps;
    for (int i = 1; i <= 3; ++i) {
        const auto it = words.find(textOf("Word" + std::to_string(i), "Text"));
        ASSERT_NE(it, words.end());
        taps.push_back("tap Digit" + std::to_string(it->second));
    }
    taps.push_back("until-hidden ParentalGate 30");
    ASSERT_TRUE(step(taps));
    EXPECT_TRUE(shown("LocalContentShelf")) << "the right digits open the storage shelf";
    ASSERT_TRUE(step({"tap ShelfCloseButton", "until-hidden LocalContentShelf 30"}));
    ASSERT_TRUE(step({"key back", "until-hidden SettingsCloseButton 30"}));
    EXPECT_EQ(scene(), "HomeScene") << "back closes the dialog, not the app";
    finish();
}

// Every way through the scenes the back table knows, on a phone-shaped
// screen so the variant rule is walked too: each place from home and back,
// by the back key and by the scenes' own back buttons.
TEST_P(BothClocks, EveryPlaceAndBackAgainOnAPhone) {
    putBook(dataDir(), "opatinhofeioen");
    start({"--size", "1280x720", "--system-language", "en_US", "--seed", "5"});
    const std::string home = "HomeScene_smartphone";
    ASSERT_TRUE(step({"until-scene " + home + " 60"}, 30));
    struct Way {
        std::string place, scene;         // tapped on home, and where it leads
        std::string inside, insideScene;  // tapped there, and where that leads ("" for none)
        std::string backInside;           // how the inner scene is left
        std::string backOut;              // how the place is left for home
    };
    const Way ways[] = {
        {"Videos", "VideosScene_smartphone", "Episode_en_rainbow", "VideoPlayer", "key back",
         "tap BackButton"},
        {"Library", "LibraryScene", "Book5", "BookScene", "key back", "key back"},
        {"Puzzle", "PuzzleSelectorScene", "Picture1", "PuzzleScene", "key back", "tap BackButton"},
        {"BeeGame", "HideAndSeekGameScene", "", "", "", "key back"},
    };
    for (const Way& w : ways) {
        SCOPED_TRACE(w.place);
        ASSERT_TRUE(tapUntilScene(w.place, w.scene));
        if (!w.inside.empty()) {
            ASSERT_TRUE(
                step({"until-hidden LoadingOverlay/Panel 30", "until-shown " + w.inside + " 30",
                      "tap " + w.inside, "until-scene " + w.insideScene + " 30"}));
            ASSERT_TRUE(step({"until-hidden LoadingOverlay/Panel 30", w.backInside,
                              "until-scene " + w.scene + " 30"}));
        }
        ASSERT_TRUE(step(
            {"until-hidden LoadingOverlay/Panel 30", w.backOut, "until-scene " + home + " 30"}));
    }
    finish();
}

// The way out of the player that the child does not choose: an episode
// playing when the parent's time runs out plays to its end, and then
// Pomtik falls asleep, once.
TEST_P(BothClocks, AnEpisodeAtTheEndOfTheTimeEndsInTheGoodnight) {
    {
        std::filesystem::create_directories(dataDir());
        platform::PreferenceStore prefs(dataDir() + "/preferences.sqlite");
        std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char today[16];
        std::strftime(today, sizeof today, "%Y-%m-%d", &local);
        prefs.setInt("wind_down_minutes", 15);
        prefs.setString("wind_down_day", today);
        prefs.setInt("wind_down_used_seconds", 15 * 60 - 25);
    }
    start();
    ASSERT_TRUE(step(kToHome, 30));
    ASSERT_TRUE(tapUntilScene("Videos", "VideosScene"));
    ASSERT_TRUE(step({"until-hidden LoadingOverlay/Panel 30", "until-shown CollectionButton1 30",
                      "tap CollectionButton1", "until-shown Episode_en_ant_dance 30",
                      "tap Episode_en_ant_dance", "until-scene VideoPlayer 30"}));
    ASSERT_TRUE(step({"until-scene GoodnightScene 120"}, 60));
    const std::string log = session_->outputTail(100000);
    EXPECT_NE(log.find("Wind-down: the 15 minutes are used up"), std::string::npos) << log;
    const auto first = log.find("Wind-down: goodnight");
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find("Wind-down: goodnight", first + 1), std::string::npos)
        << "the goodnight is asked for once";
    ASSERT_TRUE(step({"key back", "frames 30"}, 1));
    EXPECT_EQ(scene(), "GoodnightScene") << "back leads nowhere";
    finish();
}

// The window runs exist where there is a display: ctest runs them once more
// under xvfb-run (WindowJourneys.AcrossScenesInARealWindow).
INSTANTIATE_TEST_SUITE_P(Clocks, BothClocks, testing::ValuesIn(everyClock()), clockName);

}  // namespace
}  // namespace pomtik::test
